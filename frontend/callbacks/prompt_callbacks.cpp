// Questions the engine puts to the user: warnings, message boxes, the pause, text and value
// prompts, the file dialog and the older-syntax question.
#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/host.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/callbacks/desktop_callbacks.h"

namespace {
constexpr const char* kCaption = "Kesmo";
constexpr const char* kDefaultPause =
    "Kesmo has encountered a pause commmand.  Please press the Resume button to proceed.";
constexpr const char* kOlderSyntaxQuestion =
    "The model appears to be using classic Zumra syntax (as opposed to default Kesmo syntax). "
    "Do you wish to process it using the classic ZUMRA compiler?";
constexpr int kMessageEditUnsupported = 1015;

// Takes the bytes in the system's local encoding; null becomes an empty text.
QString text(const char* s) { return QString::fromLocal8Bit(s != nullptr ? s : ""); }

// Anything but Yes, closing the box included, counts as no.
bool askYesNo(const QString& question) {
    return QMessageBox::question(applinks::MainWindow(), kCaption, question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
}  // namespace

extern "C" {

std::int32_t WARN(const char* message, std::int32_t* cancel) {
    // Buffered output is flushed first, so that what the engine wrote before the warning is out
    // before the dialog waits for the user.
    PRINTB();
    const bool ok = applinks::RunWarnDialog(message != nullptr ? message : "");
    // The return value is 1 either way; the user's choice travels only through cancel, with the
    // dialog's true turned into 0.
    if (cancel != nullptr) *cancel = ok ? 0 : 1;
    return 1;
}

std::int32_t SIGBOXF(const char* message) {
    QMessageBox::information(applinks::MainWindow(), kCaption, text(message), QMessageBox::Ok);
    return 1;
}

std::int32_t GETYESORNO(const char* message, std::int64_t) { return askYesNo(text(message)) ? 1 : 0; }

std::int32_t PAWS(void*, const char* message, std::int32_t* textLen, std::int32_t* count) {
    const std::int32_t n = count != nullptr ? *count : 0;
    std::string shown;
    // Without a message or a positive count the default pause text is shown.
    if (n < 1 || message == nullptr) {
        shown = kDefaultPause;
    } else {
        // Never past the text's own end.
        std::size_t take = strnlen(message, static_cast<std::size_t>(n));
        // The shortest limit wins: a 20-character message with a count of 12 and a textLen of 8
        // shows 8 characters. A negative textLen sets no limit.
        if (textLen != nullptr && *textLen >= 0) take = std::min(take, static_cast<std::size_t>(*textLen));
        shown.assign(message, take);
    }
    return applinks::RunPauseDialog(shown);
}

std::int32_t GETRSPC(const char* prompt, std::int32_t*, char* answer, std::int32_t* answerCap,
                     std::int32_t* length) {
    std::string response;
    // A cancelled dialog reports length 0 and leaves the answer buffer as it was.
    if (!applinks::RunResponseDialog(prompt != nullptr ? prompt : "", &response)) {
        if (length != nullptr) *length = 0;
        return 1;
    }
    const std::int32_t cap = answerCap != nullptr ? std::max(*answerCap, 0) : 0;
    const std::size_t n = std::min(response.size(), static_cast<std::size_t>(cap));
    if (answer != nullptr && cap > 0) {
        std::memcpy(answer, response.data(), n);
        // The rest of the buffer is cleared: with a capacity of 8, "abc" is followed by five NULs.
        // A reply of 8 or more characters fills the buffer with no terminator, so the caller has
        // to go by length.
        std::memset(answer + n, '\0', static_cast<std::size_t>(cap) - n);
    }
    if (length != nullptr) *length = static_cast<std::int32_t>(n);
    return 1;
}

// value and cancel must point to storage. They start as 0.0 and 1, so a cancelled dialog needs no
// further step, and only a confirmed entry overwrites them.
std::int32_t GETRTIC(const char* name, std::int32_t*, std::int32_t* mode, double* value,
                     std::int32_t* cancel) {
    *value = 0.0;
    *cancel = 1;
    const char* prompt = mode != nullptr && *mode == 2 ? "Please input an initial value for:"
                                                       : "Please input a value for:";
    double entered = 0.0;
    if (applinks::RunRuntimeDataDialog(prompt, name != nullptr ? name : "", &entered)) {
        *value = entered;
        *cancel = 0;
    }
    return 1;
}

// size carries the buffer's capacity in and the path's length out; 0 means that no path was
// delivered.
std::int32_t FGETFILENAME2(std::int32_t* mode, std::int32_t* size, char* path, std::int64_t) {
    std::string chosen;
    const bool open = mode != nullptr && *mode == 1;
    if (size == nullptr) return 1;
    // The dialog opens only when there is a buffer to fill. The strict comparison keeps one byte
    // for the NUL: a size of 260 takes at most 259 characters, and a longer path is reported like
    // a cancelled dialog.
    if (path != nullptr && applinks::RunFileDialog(open, &chosen) &&
        chosen.size() < static_cast<std::size_t>(std::max(*size, 0))) {
        std::memcpy(path, chosen.c_str(), chosen.size() + 1);
        *size = static_cast<std::int32_t>(chosen.size());
    } else {
        *size = 0;
    }
    return 1;
}

std::int32_t MARKASZUMRAMODEL(void*) {
    // Declining returns 0 and leaves the active model unmarked.
    if (!askYesNo(kOlderSyntaxQuestion)) return 0;
    applinks::MarkActiveAsOlderModel();
    return 1;
}

std::int32_t IN2WND(void*) {
    applinks::ShowAppMessage(kMessageEditUnsupported);
    return 1;
}

std::int32_t SELECTMULTIMIPSOLUTION(void*) {
    applinks::ShowKBestWindow();
    return 1;
}

}  // extern "C"
