// The engine's output path: the output buffer, the capture stack and the log file.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "engine/core/ksmtype.h"
#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/documents/engine_values.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"

namespace {
constexpr int kNewCaptureBytes = 1024;
constexpr int kCaptureGrowth = 8000;
constexpr char kLineEnd[] = "\r\n";
}  // namespace

// Collects text in the output buffer, optionally with a line end. With `now` set, the buffer is
// flushed first to keep the order, and the text then goes straight to the command window, past the
// buffer, the capture and the log; if there is no such window, it is dropped.
void CKESMOApp::AppendOutput(const char* text, int newline, int now) {
    if (!m_pOutputBuffer || text == nullptr) return;
    std::string_view rest(text);
    // The 3 covers CR, LF and the terminator. Flushing early keeps a text that fits the buffer in
    // one piece.
    if (static_cast<int>(rest.size()) + m_nOutputUsed + 3 >= m_nOutputCapacity || now != 0)
        FlushOutput();
    if (now != 0) {
        CTextDoc* doc = FindCommandDocument();
        if (doc == nullptr || doc->GetView() == nullptr) return;
        doc->GetView()->AppendOutputText(text);
        if (newline != 0) doc->GetView()->AppendOutputText(kLineEnd);
        return;
    }
    const int ending = newline != 0 ? 2 : 0;
    for (;;) {
        const int room = m_nOutputCapacity - m_nOutputUsed;
        if (static_cast<int>(rest.size()) + ending <= room) {
            std::memcpy(m_pOutputBuffer.get() + m_nOutputUsed, rest.data(), rest.size());
            m_nOutputUsed += static_cast<int>(rest.size());
            if (ending != 0) {
                std::memcpy(m_pOutputBuffer.get() + m_nOutputUsed, kLineEnd, 2);
                m_nOutputUsed += 2;
            }
            m_pOutputBuffer[m_nOutputUsed] = '\0';
            return;
        }
        // A text longer than the buffer goes out in pieces; what a flush cannot take is cut.
        const int take = std::min(static_cast<int>(rest.size()), room);
        std::memcpy(m_pOutputBuffer.get() + m_nOutputUsed, rest.data(), static_cast<std::size_t>(take));
        m_nOutputUsed += take;
        m_pOutputBuffer[m_nOutputUsed] = '\0';
        rest.remove_prefix(static_cast<std::size_t>(take));
        const int before = m_nOutputUsed;
        FlushOutput();
        // A flush that took nothing leaves the count as it was. Going on would loop without
        // progress, so the rest of the text is given up.
        if (m_nOutputUsed != 0 && m_nOutputUsed >= before) return;
    }
}

// Sends the buffer to one place: the innermost capture block if capture is active, otherwise the
// log and, unless a log without echo is open, the command window. The count is reset only once the
// text has been taken, so after a failure it waits for the next flush.
void CKESMOApp::FlushOutput() {
    if (!m_pOutputBuffer || m_nOutputUsed == 0) return;
    const char* text = m_pOutputBuffer.get();
    const int used = m_nOutputUsed;
    if (IsCaptureActive() != 0) {
        CaptureBlock& block = m_captureList.back();
        // Equality also grows the block, because the terminator needs a place: 1000 used plus 24
        // new in a block of 1024 makes it 9024 long.
        if (block.used + used >= block.capacity) {
            try {
                block.data.resize(static_cast<std::size_t>(block.used + used + kCaptureGrowth));
            } catch (const std::bad_alloc&) {
                ShowAppMessage(1009);
                return;
            }
            block.capacity = block.used + used + kCaptureGrowth;
        }
        std::memcpy(block.data.data() + block.used, text, static_cast<std::size_t>(used));
        block.used += used;
        block.data[static_cast<std::size_t>(block.used)] = '\0';
        m_nOutputUsed = 0;
        m_nOutputLogged = 0;
        return;
    }
    if (m_pLogFile != nullptr) {
        // Text kept for a command window that could not be opened is already in the log:
        // each character goes to the log once.
        const int fresh = used - std::min(m_nOutputLogged, used);
        if (fresh > 0 && !WriteLog(text + (used - fresh), static_cast<std::size_t>(fresh)))
            ShowAppMessage(1004);
        m_nOutputLogged = used;
        if (m_bLogEcho == 0) {
            m_nOutputUsed = 0;
            m_nOutputLogged = 0;
            return;
        }
    }
    if (OpenCommandWindow(0) == 0) return;
    CTextDoc* doc = m_pCommandDoc;
    if (doc == nullptr || doc->GetView() == nullptr) return;
    doc->GetView()->AppendOutputText(text);
    doc->SetModifiedFlag(false);
    m_nOutputUsed = 0;
    m_nOutputLogged = 0;
}

// An open capture block is not enough: the engine's routing value must be 0 or the capture must be
// one made for the engine.
int CKESMOApp::IsCaptureActive() {
    if (m_captureList.empty()) return 0;
    return EngineIntValue(LK_OROUTE, 0) == 0 || m_bCaptureForEngine != 0 ? 1 : 0;
}

// Captures stack. Each start adds a block, output goes to the newest one, and every successful
// start needs its own TakeCapturedOutput to remove it.
int CKESMOApp::StartOutputCapture() {
    try {
        CaptureBlock block;
        block.data.assign(kNewCaptureBytes, '\0');
        block.capacity = kNewCaptureBytes;
        m_captureList.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// Ends the newest capture and returns its text, which the caller must release with free because it
// comes from malloc. Null means that no capture was open or memory ran out; in the second case the
// block is already gone.
char* CKESMOApp::TakeCapturedOutput() {
    if (m_captureList.empty()) return nullptr;
    // Must come before the block is removed, since the end of the captured text may still be in
    // the output buffer.
    FlushOutput();
    CaptureBlock block = std::move(m_captureList.back());
    m_captureList.pop_back();
    auto* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(block.used) + 1));
    if (text == nullptr) return nullptr;
    if (block.used > 0) std::memcpy(text, block.data.data(), static_cast<std::size_t>(block.used));
    text[block.used] = '\0';
    return text;
}

// Having no log counts as success. Flushing after each write brings a write error out here, where
// the caller can report it.
bool CKESMOApp::WriteLog(const char* text, std::size_t length) {
    if (m_pLogFile == nullptr) return true;
    if (std::fwrite(text, 1, length, m_pLogFile) != length) return false;
    return std::fflush(m_pLogFile) == 0;
}

bool CKESMOApp::OpenLogFile(const std::string& path) {
    // The old log is closed before the new one is tried, so a failed open leaves no log at all.
    CloseLogFile();
    std::FILE* f = std::fopen(path.c_str(), m_bLogAppend != 0 ? "ab" : "wb");
    if (f == nullptr) return false;
    m_pLogFile = f;
    return true;
}

void CKESMOApp::CloseLogFile() {
    if (m_pLogFile != nullptr) std::fclose(m_pLogFile);
    m_pLogFile = nullptr;
}
