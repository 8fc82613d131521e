/*
 * Stores named, typed variables in a map and passes every new value through ToStored before
 * keeping it. Lookup tries this object's own map first and then the outer one, so an inner name
 * hides an equal outer name, while Create and Drop touch this map alone.
 */
#include "embedded/values/Variables.h"

#include "embedded/Error.h"
#include "embedded/values/Convert.h"

namespace embedded {
namespace {

[[noreturn]] void ThrowUnknown(std::string_view name) {
  throw Error(Code::NotFound, "no such variable: " + std::string(name));
}

}  // namespace

void Variable::Assign(const Value& next) {
  std::string buffer;
  // OwnedValue copies the data, so the converted value may point into buffer, which dies when this
  // call ends.
  value = OwnedValue(ToStored(next, type, name, buffer));
}

void Variable::Append(const Value& more) {
  // NULL on either side makes the result NULL and drops the old text.
  if (more.IsNull() || value.Get().IsNull()) return Assign({});
  std::string buffer;
  value.Append(ToStored(more, type, name, buffer).data);
}

Variable& Variables::Create(const std::string& name, const DataType& type) {
  const auto [item, added] = FItems.emplace(name, Variable{name, type});
  if (!added) throw Error(Code::AlreadyExists, "variable " + name + " already exists");
  // Map nodes do not move, so the reference stays good until this variable is dropped.
  return item->second;
}

void Variables::Drop(std::string_view name) {
  const auto item = FItems.find(name);
  if (item == FItems.end()) ThrowUnknown(name);
  FItems.erase(item);
}

Variable* Variables::Find(std::string_view name) {
  if (const auto item = FItems.find(name); item != FItems.end()) return &item->second;
  return FOuter ? FOuter->Find(name) : nullptr;
}

Variable& Variables::Get(std::string_view name) {
  Variable* variable = Find(name);
  if (!variable) ThrowUnknown(name);
  return *variable;
}

}  // namespace embedded
