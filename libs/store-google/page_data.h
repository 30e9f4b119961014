#pragma once

// A Play web page carries its data in script calls of the form
//   AF_initDataCallback({key: 'ds:4', hash: '7', data:[...], sideChannel: {}});
// Pages are read through these calls only, never through their markup. This
// turns a page into its keyed JSON data blocks.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/json/document.h"
#include "store-google/page_data_error.h"

namespace store_google {

struct PageDataBlock {
  std::string key;  // "ds:4"
  quor_core::json::Document data;
};

// The blocks of `page` in page order. A malformed payload fails the whole
// page; a page without any block fails with NoBlocks naming `label`.
std::expected<std::vector<PageDataBlock>, PageDataError> extract_data_blocks(
    std::string_view page, std::string_view label);

// Reads the data block of one call, `rest` being the page text right after
// "AF_initDataCallback(". Nothing (a skip) when the call is not a keyed data
// block; Decode when its payload is not one JSON value.
std::expected<std::optional<PageDataBlock>, PageDataError> next_data_block(std::string_view rest);

// The data a page reader reads: the first block under `preferred_key` whose
// data has the reader's structure, else the first block of any key that has
// it, else NoStructure naming `label`. Valid while `blocks` lives.
using StructureTest = bool (*)(quor_core::json::ValueRef data);
std::expected<quor_core::json::ValueRef, PageDataError> choose_data_block(
    const std::vector<PageDataBlock>& blocks, std::string_view preferred_key, StructureTest test,
    std::string_view label);

}  // namespace store_google
