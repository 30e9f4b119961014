#pragma once

// HTML character references in text taken from store pages.
#include <string>
#include <string_view>

namespace store_apple {

// `text` with the references the store pages use replaced: &lt; &gt; &amp;
// &quot; &apos; &nbsp; and numeric ones (&#233; &#xE9; &#XE9;). Anything
// else, a malformed reference or an "&" without a ";" within ten bytes,
// stays as written. Replacements are not scanned again.
std::string decode_entities(std::string_view text);

}  // namespace store_apple
