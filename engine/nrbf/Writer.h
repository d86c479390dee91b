#pragma once
// Writes a Value tree as a binary object stream, in the record layout the
// format's reference serializer produces:
//  - a dictionary as a system class record with the members "Version",
//    "Comparer", "HashSize" and (when it ever held an entry) "KeyValuePairs";
//    the comparer as a reference to one shared GenericEqualityComparer`1 record
//    per key type; the pairs as a single-dimension array of inline
//    KeyValuePair`2 records, the first with its member types and the rest by
//    class id;
//  - strings as string records where they occur, primitives of object-typed
//    slots as typed primitive records, other objects by reference in the order
//    they are met, with the same object ids the reference serializer assigns.
// Nodes shared inside the tree are written once and referenced after.

#include "engine/nrbf/FormatError.h"
#include "engine/nrbf/Value.h"

#include <string>

namespace engine::nrbf {

class Writer {
 public:
  // The stream for a root dictionary, array, object or string. Throws
  // FormatError when the tree holds something the stream cannot carry (a
  // primitive or null root, a value that does not match its declared type).
  static std::string Write(const Value& root);
};

}  // namespace engine::nrbf
