#include "FormRecord.h"

#include "Json.h"

namespace ostrel::localapp {

std::string toJson(const FormRecord& record) {
  return "{\"count\":" + std::to_string(record.count) +
         ",\"field-a\":" + jsonString(record.last.fieldA) +
         ",\"field-b\":" + jsonString(record.last.fieldB) +
         ",\"field-notes\":" + jsonString(record.last.notes) + "}";
}

}  // namespace ostrel::localapp
