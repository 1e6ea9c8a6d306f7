// The grid of names and numbers that the front end's row-list view shows for one model
// object, built in pool blocks that the caller maps and then releases.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Kinds 1, 2 a set (2 with its attributes); 3, 4 an attribute; 5, 6 a named row; 7, 8 a
// scalar variable; 14, 15 all rows; 16, 17 all scalar variables (the even or higher kind
// of each pair adds the full columns). Cells row by row: kinds (0 text, 1 number),
// positions (text: start in the text pool, 1-based; number: index in the number pool),
// the NUL-ended texts, the numbers, the NUL-ended headings and their starts. The six
// handles must be 0 or free on entry. -1 when built; 0 after the message, with every block
// released. The name's length argument is not read.
std::int32_t BUILDLISTTABLE(std::int32_t* pool, KSMTYPE* state, std::int32_t* kind,
                            const char* name, std::int32_t* cellKinds, std::int32_t* cellPos,
                            std::int32_t* texts, std::int32_t* numbers, std::int32_t* headings,
                            std::int32_t* headingPos, std::int32_t* nrow, std::int32_t* ncol,
                            std::int32_t* ntext, std::int32_t* nnum, std::int32_t len);
}
