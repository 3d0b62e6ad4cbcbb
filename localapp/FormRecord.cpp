/*
 * Assembles the JSON object by hand: JsonString quotes and escapes each text, while the count goes
 * in as a bare number.
 */
#include "FormRecord.h"

#include "Json.h"

namespace ostrel::localapp {

std::string ToJson(const FormRecord& record) {
  return "{\"count\":" + std::to_string(record.count) +
         ",\"field-a\":" + JsonString(record.last.fieldA) +
         ",\"field-b\":" + JsonString(record.last.fieldB) +
         ",\"field-notes\":" + JsonString(record.last.notes) + "}";
}

}  // namespace ostrel::localapp
