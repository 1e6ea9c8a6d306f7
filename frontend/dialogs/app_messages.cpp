/*
 * Looks up a message by its number in a fixed table, with one general text for unknown numbers and
 * a path added to a single message.
 */
#include "frontend/dialogs/app_messages.h"

#include <array>

namespace {

// The size follows from the first and last number, 16 entries here, and the position gives the
// number: entry 0 is 1001. Insert nothing in the middle, or the later messages shift.
constexpr std::array<std::string_view, kLastAppMessage - kFirstAppMessage + 1> kTexts = {
    "No matching parenthesis was found.",
    "Unable to Solve ... no model currently in memory!",
    "Kesmo is busy and can't complete your request right now.\n\n"
    "To stop the solver, click on: Window | Status Window | Interrupt.",
    "Error writing to LOG file.  Perhaps the disk is full?",
    "Unable to open the LOG file.",
    "Could not open file: %s",
    "Not enough dynamic memory to complete command.",
    "Unable to create a new window.",
    "Unable to allocate enough memory for solution report.",
    "Unable to initialize for export to spreadsheet.",
    "Unable to complete graphics request",
    "Error code not currently in use.",
    "Unable to initialize for ODBC data transfer.",
    "Insufficient data to complete a spreadsheet export command.",
    "EDIT command not supported under Windows.  Use the File|Open command instead.",
    "Could not save file.",
};

constexpr std::string_view kGeneralText = "An error has occurred.";
// Must stay the number of the text with "%s": 1006 - 1001 is entry 5.
constexpr int kOpenFileMessage = 1006;

}  // namespace

std::string AppMessageText(int number, std::string_view path) {
    if (number < kFirstAppMessage || number > kLastAppMessage) return std::string(kGeneralText);
    const std::string_view text = kTexts[static_cast<std::size_t>(number - kFirstAppMessage)];
    if (number != kOpenFileMessage) return std::string(text);
    // Built by concatenation, not a format buffer: a long path is kept whole.
    std::string out(text.substr(0, text.find("%s")));
    // The text is cut at "%s", so the path always ends the message; an empty path leaves just the
    // words before it.
    out += path;
    return out;
}
