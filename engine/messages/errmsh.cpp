#include "engine/messages/errmsh.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/help_category.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/datalinks/r_link.h"
#include "engine/messages/error_header.h"
#include "engine/messages/message_texts.h"

namespace {

constexpr std::size_t kLineBuffer = 1000;
constexpr std::int32_t kModelLineWidth = 70;
constexpr std::int32_t kSolverTextWidth = 200;
constexpr std::string_view kModelLineHeading =
    "  The error occurred on or near the following line:";
constexpr std::string_view kRErrorHeading = "  R Error Message:";

// A nested message (a write failure reported while a message is being written) prints
// only on the screen, and a message nested in that one not at all, so that a failing
// channel cannot recurse without end. The depth carries a tag because the state block
// may reach us with this word never set.
constexpr std::int32_t kNestingTag = 0x45524D00;
std::int32_t nestingDepth(const KSMTYPE* state) {
    return (state->ERRNESTING & ~0xFF) == kNestingTag ? (state->ERRNESTING & 0xFF) : 0;
}

bool sharesOnceCounter(std::int32_t number) {
    return number == 73 || number == 90 || number == 109 || number == 172;
}

// The solver library's text for an error code. The solver call layer is not part of this
// engine yet, so there is none and the context leaves it out.
std::string solverErrorText(const KSMTYPE*, std::int32_t) { return {}; }
// The R session's last error text, at most `room` characters; empty without a session.
std::string rLinkLastError(KSMTYPE* state, std::int32_t room) {
    if (state->RSESSION == 0 || room < 2) return {};
    std::string text(static_cast<std::size_t>(room), '\0');
    std::int32_t len = room;
    if (RLINKLASTERR(&state->RMODULE, &state->RSESSION, &len, text.data()) != 0 || len <= 0)
        return {};
    text.resize(std::min(static_cast<std::size_t>(len), text.size() - 1));
    return text;
}

// Restores an int32 field of the state block when the scope ends.
class SavedField {
public:
    SavedField(std::int32_t& field, std::int32_t value) : field_(field), saved_(field) {
        field = value;
    }
    ~SavedField() { field_ = saved_; }
    SavedField(const SavedField&) = delete;
    SavedField& operator=(const SavedField&) = delete;

private:
    std::int32_t& field_;
    std::int32_t saved_;
};

// One copy of a message, written to one channel.
class MessageCopy {
public:
    MessageCopy(std::int32_t* pool, KSMTYPE* state, OUTCHANNEL channel)
        : pool_(pool), state_(state), channel_(channel) {}

    void line(std::string_view text) {
        std::string buf(text.substr(0, kLineBuffer));
        buf.resize(kLineBuffer, ' ');
        PUTLINE(state_, &channel_, buf.c_str(), static_cast<std::int32_t>(kLineBuffer));
    }
    void blank() { line(""); }

    void write(const MessageLines& msg) {
        for (const std::string& l : msg.lines) line(l);
        switch (msg.context) {
            case MessageContext::None:
                break;
            case MessageContext::Input:
                inputContext();
                break;
            case MessageContext::OffendingLine:
                offendingLine();
                break;
            case MessageContext::Model:
                modelContext();
                break;
            case MessageContext::ModelOrInput:
                if (modelShown())
                    modelContext();
                else
                    inputContext();
                break;
            case MessageContext::InputOrModel:
                if (state_->SHOWPARSELINE > 0)
                    inputContext();
                else
                    modelContext();
                break;
            case MessageContext::SolverText:
                solverText();
                break;
            case MessageContext::RErrorThenModel:
                rError();
                modelContext();
                break;
        }
    }

private:
    bool modelShown() const { return state_->MODELHIDDEN <= 0 && state_->ERRINMODEL == 1; }

    void offendingLine() {
        std::int32_t position = state_->ERRINT1;
        SHOWERRLINE(state_, &channel_, &position);
    }

    void inputContext() {
        if (state_->SHOWPARSELINE <= 0) return;
        blank();
        offendingLine();
    }

    void modelContext() {
        std::int32_t lineNo = state_->LINEMARK;
        if (modelShown() && pool_ != nullptr && lineNo >= 1 && lineNo <= state_->NUMLINES) {
            blank();
            line(kModelLineHeading);
            {
                // The listing writes to the current output; point it at this copy's channel.
                const OUTCHANNEL savedOutput = state_->CUROUTPUT;
                state_->CUROUTPUT = channel_;
                SavedField width(state_->OPTIONCOPIES.LINLEN, kModelLineWidth);
                // A listing failure names its line in ERRINT1; the caller's arguments stay.
                SavedField argument(state_->ERRINT1, state_->ERRINT1);
                std::int32_t form = 0, keyLen = 0, frame = 0, firstPiece = 0, numbers = 1,
                             indent = 0;
                LOOK2(pool_, state_, &lineNo, &lineNo, &form, "", &keyLen, &frame, &firstPiece,
                      &numbers, &indent);
                state_->CUROUTPUT = savedOutput;
            }
            GOTOLF(&lineNo);
        }
        blank();
    }

    void solverText() {
        const std::int32_t code = state_->ERRINT1;
        if (code <= 0) return;
        blank();
        const std::string text = solverErrorText(state_, code);
        if (text.empty()) return;
        SavedField width(state_->OPTIONCOPIES.LINLEN, kSolverTextWidth);
        line("  " + text);
    }

    void rError() {
        const std::string text = rLinkLastError(state_, state_->LINECAP - 20);
        if (text.empty()) return;
        blank();
        line(kRErrorHeading);
        line("     " + text);
    }

    std::int32_t* pool_;
    KSMTYPE* state_;
    OUTCHANNEL channel_;
};

}  // namespace

namespace {

void printMessage(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    const std::int32_t depth = nestingDepth(state);
    if (depth >= 2) return;
    SavedField nesting(state->ERRNESTING, kNestingTag | (depth + 1));
    SavedField suppress(state->OUTSUPPRESS, 0);
    SavedField stability(state->STABILITY, state->STABILITY);
    ERRHOOK();

    // The lines are filled in once; both copies show the same message.
    const MessageLines msg = messageLines(pool, state, number);

    OUTCHANNEL screen = state->SCREENCHANNEL;
    state->CAPTUREBUFFER.ERRNUM = number;
    ERRHEADER(state, &screen, &number);
    PRINTB();
    state->STABILITY = 0;
    std::int32_t on = 1;
    RECORD(state, &on);
    MessageCopy first(pool, state, screen);
    first.write(msg);
    first.blank();
    PRINTB();
    EBOX(&number);
    on = 0;
    RECORD(state, &on);
    PRINTB();

    OUTCHANNEL diverted = state->CUROUTPUT;
    if (diverted != state->SCREENCHANNEL && depth == 0) {
        state->CAPTUREBUFFER.ERRNUM = number;
        ERRHEADER(state, &diverted, &number);
        PRINTB();
        MessageCopy second(pool, state, diverted);
        second.write(msg);
        second.blank();
        PRINTB();
        PRINTB();
    }
}

}  // namespace

extern "C" void ERRMSH(std::int32_t* pool, KSMTYPE* state, std::int32_t* errnum) {
    // A library failure because a solver's own libraries could not be opened names the file
    // and the loader's reason (the solver layer put them in ERRTEXT), not just the code.
    constexpr std::int32_t kLibraryFailure = 191, kModuleMissing = 480, kModuleMissingCode = 2060;
    std::int32_t number = *errnum;
    if (number == kLibraryFailure && state->ERRINT1 == kModuleMissingCode) number = kModuleMissing;
    errnum = &number;
    state->LASTERRNO = *errnum;
    if (state->OPTIONCOPIES.OUTLEVEL >= 3) return;
    if (sharesOnceCounter(*errnum) && ++state->ONCECOUNT >= 2) return;
    // Callers that have no pool at hand pass none; the session's own pool serves then.
    if (pool == nullptr) pool = state->POOLADDR;
    try {
        printMessage(pool, state, *errnum);
    } catch (...) {
        // Out of memory while building the lines: the message is lost, the run goes on.
    }
}
