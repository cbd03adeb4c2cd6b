#pragma once
// Records the spooler keeps as the values of a registry key, one value per field, described by
// tables of (value name, member) pairs so that reading and writing share one description.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf16.h"
#include "platform/spooler/key_store.h"

namespace marvo::spooler {

template <class Record>
struct TextField {
  std::u16string_view value;
  std::u16string Record::*member;
};

template <class Record>
struct NumberField {
  std::u16string_view value;
  uint32_t Record::*member;
};

// A key's values, looked up by name without case.
class KeyValues {
 public:
  explicit KeyValues(std::vector<registry::NamedValue> values) : values_(std::move(values)) {}

  const registry::Value* Find(std::u16string_view name) const {
    const auto found = std::find_if(values_.begin(), values_.end(),
                                    [&](const registry::NamedValue& v) { return EqualsNoCase(v.name, name); });
    return found == values_.end() ? nullptr : &found->value;
  }
  // Missing values and values of another type read as empty text and 0.
  std::u16string Text(std::u16string_view name) const {
    const auto* value = Find(name);
    return value ? registry::AsString(*value).value_or(u"") : u"";
  }
  uint32_t Number(std::u16string_view name) const {
    const auto* value = Find(name);
    return value ? registry::AsDword(*value).value_or(0) : 0;
  }

 private:
  std::vector<registry::NamedValue> values_;
};

template <class Record>
void ReadFields(const KeyValues& values, std::span<const TextField<Record>> texts,
                std::span<const NumberField<Record>> numbers, Record& record) {
  for (const auto& field : texts) record.*field.member = values.Text(field.value);
  for (const auto& field : numbers) record.*field.member = values.Number(field.value);
}

template <class Record>
void WriteFields(registry::KeyStore& store, int64_t key, std::span<const TextField<Record>> texts,
                 std::span<const NumberField<Record>> numbers, const Record& record) {
  for (const auto& field : texts) store.SetValue(key, field.value, registry::StringValue(record.*field.member));
  for (const auto& field : numbers) store.SetValue(key, field.value, registry::DwordValue(record.*field.member));
}

}  // namespace marvo::spooler
