/*
 * Answers questions about classes at run time: lookups climb from a class to its parents, and a
 * registry shared by the whole process maps upper-cased names to classes. A mutex guards the map
 * alone, so a class that was found must stay alive while it is used.
 */
#include "platform/rtl/Properties.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace vcl {
namespace {

class TRegistry {
 public:
  void Add(const TClass& type) {
    const std::lock_guard lock(FMutex);
    FClasses[win::UpperCase(type.GetName())] = &type;
  }

  void Remove(const TClass& type) {
    const std::lock_guard lock(FMutex);
    // Goes by address, not by name: a class registered later under the same name has taken over
    // the entry and must keep it.
    std::erase_if(FClasses, [&](const auto& entry) { return entry.second == &type; });
  }

  const TClass* Find(std::string_view name) {
    const std::lock_guard lock(FMutex);
    const auto found = FClasses.find(win::UpperCase(name));
    return found == FClasses.end() ? nullptr : found->second;
  }

 private:
  std::mutex FMutex;
  std::map<std::string, const TClass*> FClasses;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

// The name is kept as a view, so its characters must outlive the class.
TClass::TClass(std::string_view name, const TClass* parent, Factory factory,
               std::vector<TPropInfo> properties)
    : FName(name), FParent(parent), FFactory(factory), FProperties(std::move(properties)) {
  Registry();  // Made before any class, it outlives them all.
}

TClass::~TClass() { Registry().Remove(*this); }

bool TClass::InheritsFrom(const TClass& ancestor) const {
  return this == &ancestor || (FParent && FParent->InheritsFrom(ancestor));
}

std::unique_ptr<TComponent> TClass::Create() const {
  if (!FFactory) throw EComponentError(Format("Cannot create a component of class %s", {FName}));
  return FFactory();
}

// A parent's A and B with the class's own B and C give A, B, C, where B is the class's. The
// pointers lead into the class tables and are good only as long as those classes live.
std::vector<const TPropInfo*> TClass::GetProperties() const {
  std::vector<const TPropInfo*> all;
  if (FParent) all = FParent->GetProperties();
  for (const TPropInfo& property : FProperties) {
    const auto inherited = std::ranges::find(all, property.Name, &TPropInfo::Name);
    if (inherited == all.end())
      all.push_back(&property);
    else
      *inherited = &property;
  }
  return all;
}

// The class's own table goes first, so a property published again hides the inherited one.
const TPropInfo* TClass::FindProperty(std::string_view name) const {
  for (const TPropInfo& property : FProperties)
    if (win::SameText(property.Name, name)) return &property;
  return FParent ? FParent->FindProperty(name) : nullptr;
}

void RegisterClasses(std::initializer_list<const TClass*> classes) {
  for (const TClass* type : classes) Registry().Add(*type);
}

const TClass* FindClass(std::string_view name) { return Registry().Find(name); }

std::function<void(std::string_view page, const TClass& component)> RegisterComponentsProc;

void RegisterComponents(std::string_view page, std::initializer_list<const TClass*> classes) {
  // This goes first, so that the hook can already find the classes by name.
  RegisterClasses(classes);
  for (const TClass* type : classes) Fire(RegisterComponentsProc, page, *type);
}

void detail::RaiseInvalidPropertyValue() { throw EConvertError("Invalid property value"); }

}  // namespace vcl
