// The texts of the numbered engine messages and how their arguments are filled in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ksmtype.h"

// What follows the lines of a message to show where the error arose.
enum class MessageContext {
    None,
    Input,            // the compiler's input line with a caret, after an empty line
    OffendingLine,    // the same without the empty line
    Model,            // the model line being processed
    ModelOrInput,     // the model line when a model is being processed, else the input line
    InputOrModel,     // the input line while the compiler shows it, else the model line
    SolverText,       // the solver library's text for the error code in ERRINT1
    RErrorThenModel,  // the R link's last error, then the model line
};

// One message: its lines separated by '\n' ("" lines are empty lines), with placeholders
// in braces (see msgfmt::fillLine).
struct MessageText {
    std::int32_t number;
    MessageContext context;
    std::string_view text;
};

// Numbers of 9999 and more.
inline constexpr std::string_view SERIOUSERRORTEXT =
    "  The optimizer failed due to a serious error.  Please refer\n"
    "  to your documentation under Appendix B, \"Error Messages\".";
// Every other number without a message of its own.
inline constexpr std::string_view UNEXPECTEDERRORTEXT =
    "  An unexpected error occurred.  Please contact ZUMRA.\n"
    "  Systems Technical Support.";

// The message of an error number 0 to 387; nullptr for a number without one.
const MessageText* findMessageText(std::int32_t number);

struct MessageLines {
    std::vector<std::string> lines;
    MessageContext context = MessageContext::None;
};
// The lines of message `number` with its arguments filled in from the state block, and
// the context that follows them. Retired, negative and unknown numbers give the
// unexpected-error text, numbers of 9999 and more the serious-error text.
MessageLines messageLines(std::int32_t* pool, KSMTYPE* state, std::int32_t number);
