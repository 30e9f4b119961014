#pragma once

// The board's JSON text written straight from its record into one growing
// buffer: a large project's board is tens of megabytes of text, and a value
// tree of it costs several times that. The bytes are those of the value
// writers of the smaller records it holds (objects with their keys in byte
// order, compact, UTF-8).
#include <string>

#include "engine/views/board.h"
#include "engine/views/cell.h"

namespace engine::views {

std::string board_json_text(const Board& board);

// One cell, as the board writes it: the text api::to_value(cell) gives,
// written straight into the buffer.
void append_cell_json(std::string& out, const Cell& cell);

}  // namespace engine::views
