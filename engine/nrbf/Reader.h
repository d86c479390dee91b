#pragma once
// Reads a binary object stream (serialization header, records, message end)
// into a Value tree. Objects may be referenced before they are defined; member
// types come from the records themselves. A generic dictionary record
// ("System.Collections.Generic.Dictionary`2[...]" with "Version", "HashSize",
// optional "Comparer" and "KeyValuePairs" members) becomes a DictionaryValue,
// whatever comparer it names; every other class becomes an ObjectValue.
// Bytes after the message end record are ignored.

#include "engine/nrbf/FormatError.h"
#include "engine/nrbf/Value.h"

#include <cstddef>
#include <string_view>

namespace engine::nrbf {

// Bounds that keep a hostile stream from exhausting the stack or memory.
// Every record counts against maxValues as well as its members and elements,
// and a string against maxTextBytes once for each place that uses it, so the
// memory of the tree stays a bounded multiple of these numbers. Running out of
// memory anyway is a FormatError too.
struct ReadLimits {
  int maxDepth = 64;                       // nesting of records and of objects
  size_t maxValues = size_t{1} << 20;      // records, members, elements and nulls, all together
  size_t maxTextBytes = size_t{64} << 20;  // string bytes in the tree, shared strings for every use
};

class Reader {
 public:
  // The stream's root object. Throws FormatError when the stream is malformed,
  // truncated, holds a reference loop or an undefined reference, or exceeds the
  // limits; never reads outside bytes.
  static Value Read(std::string_view bytes, const ReadLimits& limits = {});
};

}  // namespace engine::nrbf
