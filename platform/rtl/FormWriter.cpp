/*
 * Turns a component tree into the text of a form file: nested `object ... end` blocks with entries
 * for the properties that differ from their defaults or, given an ancestor form, from the
 * ancestor's values. `WriteComponent` hands both roots to `TWriter`, which recurses through the
 * components and has a `TPropertyWriter` append the entries of each. The class tables drive that
 * pass, and the kind of access they hold chooses the `Write` overload. Ancestor counterparts are
 * looked up by component name, so inherited components must keep their names.
 */
#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Text.h"

namespace vcl {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kNil = "nil";

// Where `char` is signed, the bytes of a non-ASCII UTF-8 character are negative and would pass for
// control characters without the cast.
bool IsControl(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7F'; }

// Alternates between quoted runs and single control characters, written as # and their code: a tab
// between a and b gives 'a'#9'b'. The loop runs at least once, so that an empty text still yields
// an empty quoted literal.
std::string TextLiteral(std::string_view text) {
  std::string literal;
  do {
    const std::size_t plain = std::ranges::find_if(text, IsControl) - text.begin();
    const bool isQuoted = plain > 0 || text.empty();
    literal += isQuoted ? QuotedStr(text.substr(0, plain)) : '#' + std::to_string(text.front());
    text.remove_prefix(isQuoted ? plain : 1);
  } while (!text.empty());
  return literal;
}

std::string_view NameOf(const TValueProp& property, int ordinal) {
  CheckListIndex(ordinal, static_cast<int>(property.Names.size()));
  return property.Names[ordinal];
}

std::string ValueLiteral(const TValueProp& property, const Variant& value) {
  using Kind = TValueProp::Kind;
  if (property.Type == Kind::String) return TextLiteral(value.ToString());
  if (property.Type == Kind::Enumeration) return std::string(NameOf(property, value.ToInteger()));
  if (property.Type != Kind::Set) return value.ToString();
  std::string names;
  int ordinal = 0;
  // Bit n stands for ordinal n: the value 5 (binary 101) names elements 0 and 2, and 0 gives []. A
  // set's bits come from 32 unsigned ones, so the value isn't negative and the shift reaches zero.
  for (std::int64_t bits = value.ToInt64(); bits != 0; bits >>= 1, ++ordinal)
    if (bits & 1) names.append(names.empty() ? "" : ", ").append(NameOf(property, ordinal));
  return '[' + names + ']';
}

std::vector<std::string> HexLines(ByteView bytes) {
  constexpr std::size_t kBytesPerLine = 32;
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % kBytesPerLine == 0) lines.emplace_back();
    const auto byte = static_cast<std::size_t>(bytes[i]);
    lines.back() += {kDigits[byte / 16], kDigits[byte % 16]};
  }
  return lines;
}

/// The form that is written, and the one that it inherits from, if any.
struct TRoots {
  TComponent& Root;
  TComponent* Ancestor;
};

/// The name by which a form file of `root` finds `target`; empty when it can't.
std::string_view ReferenceName(const TComponent* target, const TComponent& root) {
  if (!target) return kNil;
  const TComponent* found = root.FindComponent(target->GetName());
  // The name has to lead back to `target` itself; when it finds another component, the result is
  // empty. The root is accepted only if no component bears its name.
  return found == target || (!found && target == &root) ? target->GetName() : std::string_view();
}

/// Appends the lines for the properties of one object, and of its parts, to a text.
class TPropertyWriter final : public TFiler {
 public:
  TPropertyWriter(std::string& text, TRoots roots, std::string indent, std::string prefix,
                  TPersistent* ancestor)
      : FText(text),
        FRoots(roots),
        FIndent(std::move(indent)),
        FPrefix(std::move(prefix)),
        FAncestor(ancestor) {}

  // An ancestor whose class publishes the property through another table entry counts as lacking
  // it, and the value is then compared with the default. Published properties come first, then a
  // string list's lines, then what `DefineProperties` passes back through `DefineBinaryProperty`.
  void Write(TPersistent& object) {
    for (const TPropInfo* property : object.ClassType().GetProperties()) {
      // The ancestor may be of a base class that lacks the property.
      TPersistent* inherited =
          FAncestor && FAncestor->ClassType().FindProperty(property->Name) == property ? FAncestor : nullptr;
      std::visit([&](const auto& access) { Write(property->Name, access, object, inherited); },
                 property->Access);
    }
    if (const auto* list = dynamic_cast<TStrings*>(&object)) WriteLines(*list);
    object.DefineProperties(*this);
  }

  const TPersistent* GetAncestor() const override { return FAncestor; }

  // Nothing is compared with the ancestor here: `hasData` alone decides, and an object can consult
  // `GetAncestor` before it sets that.
  void DefineBinaryProperty(std::string_view name, TStreamProc, TStreamProc write, bool hasData) override {
    if (!hasData) return;
    TMemoryStream stream;
    write(stream);
    Put(name, '{' + Join(HexLines(stream.GetMemory())) + '}');
  }

 private:
  void Write(std::string_view name, const TValueProp& property, TPersistent& object, TPersistent* ancestor) {
    const Variant value = property.Get(object);
    // With an ancestor the default plays no part: if the default is 0 and the ancestor has 5, a
    // value of 0 is written, since leaving it out would stand for 5.
    if (value != (ancestor ? property.Get(*ancestor) : property.Default))
      Put(name, ValueLiteral(property, value));
  }

  void Write(std::string_view name, const TReferenceProp& property, TPersistent& object,
             TPersistent* ancestor) {
    const TComponent* target = property.Get(object);
    const TComponent* inherited = ancestor ? property.Get(*ancestor) : nullptr;
    if (target == inherited || (target == &FRoots.Root && inherited && inherited == FRoots.Ancestor)) return;
    const std::string_view targetName = ReferenceName(target, FRoots.Root);
    if (targetName.empty())
      throw EStreamError(
          Format("%s.%s refers to a component that has no name in the form", {object.GetNamePath(), name}));
    // Each form has its own objects, so the same name on both sides means the same link. A
    // reference that was cleared compares nil with a name and is written. `inherited` is set only
    // when there is an ancestor form, which the dereference needs.
    if (!inherited || targetName != ReferenceName(inherited, *FRoots.Ancestor)) Put(name, targetName);
  }

  // The part's entries go into the same text under a longer prefix, such as Font.Size for a Size
  // within Font.
  void Write(std::string_view name, const TObjectProp& property, TPersistent& object, TPersistent* ancestor) {
    TPropertyWriter(FText, FRoots, FIndent, FPrefix + std::string(name) + '.',
                    ancestor ? &property.Get(*ancestor) : nullptr)
        .Write(property.Get(object));
  }

  void Write(std::string_view name, const TEventProp& property, TPersistent& object, TPersistent* ancestor) {
    const std::string handler = property.GetName(object);
    if (handler != (ancestor ? property.GetName(*ancestor) : "")) Put(name, handler.empty() ? kNil : handler);
  }

  void WriteLines(const TStrings& list) {
    const auto* inherited = dynamic_cast<const TStrings*>(FAncestor);
    // Without an inherited list an empty one is left out; with one, a list that was emptied is
    // written as () to override it.
    if (inherited ? list.GetLines() == inherited->GetLines() : list.GetCount() == 0) return;
    std::vector<std::string> literals(list.GetLines().size());
    std::ranges::transform(list.GetLines(), literals.begin(), TextLiteral);
    Put("Strings", '(' + Join(literals) + ')');
  }

  /// One piece stays on the property's line; several get a line each.
  std::string Join(const std::vector<std::string>& pieces) const {
    if (pieces.size() == 1) return pieces.front();
    std::string text;
    for (const std::string& piece : pieces) text.append("\n").append(FIndent).append(kIndent).append(piece);
    return text;
  }

  void Put(std::string_view name, std::string_view value) {
    FText.append(FIndent).append(FPrefix).append(name).append(" = ").append(value).append("\n");
  }

  std::string& FText;
  TRoots FRoots;
  std::string FIndent;
  std::string FPrefix;
  TPersistent* FAncestor;
};

}  // namespace

class TWriter {
 public:
  explicit TWriter(TRoots roots) : FRoots(roots) {}

  std::string Write() const {
    if (FRoots.Ancestor) CheckInheritance();
    return Block(FRoots.Root, "", Body(FRoots.Root, FRoots.Ancestor, std::string(kIndent)));
  }

 private:
  // `Body` visits just the components that the form has, so a missing one would leave no trace in
  // the text. It is therefore an error, raised before anything is written.
  void CheckInheritance() const {
    for (const auto& inherited : FRoots.Ancestor->FComponents)
      if (!FRoots.Root.FindComponent(inherited->GetName()))
        throw EStreamError(
            Format("The form lacks its ancestor's %s '%s'", {inherited->ClassName(), inherited->GetName()}));
  }

  /// The components whose blocks stand in that of `parent`.
  static std::vector<TComponent*> Nested(const TComponent& parent, const TComponent& root) {
    std::vector<TComponent*> nested = parent.GetChildren();
    std::erase_if(nested, [&](const TComponent* child) {
      return child->GetOwner() != &root && child->GetOwner() != &parent;
    });
    if (&parent != &root) return nested;

    // The root's block also takes those of its components that are nobody's child, as they would
    // otherwise not be written at all. `placed` gathers the children of the root and of its
    // components, which keeps these from appearing twice.
    std::vector<TComponent*> placed = nested;
    for (const auto& component : root.FComponents)
      std::ranges::copy(component->GetChildren(), std::back_inserter(placed));
    for (const auto& component : root.FComponents)
      if (std::ranges::count(placed, component.get()) == 0) nested.push_back(component.get());
    return nested;
  }

  std::string Body(TComponent& component, TComponent* ancestor, const std::string& indent) const {
    std::string text;
    TPropertyWriter(text, FRoots, indent, "", ancestor).Write(component);
    const std::vector<TComponent*> inheritedHere =
        ancestor ? Nested(*ancestor, *FRoots.Ancestor) : std::vector<TComponent*>();
    for (TComponent* child : Nested(component, FRoots.Root)) {
      TComponent* inherited = FRoots.Ancestor ? FRoots.Ancestor->FindComponent(child->GetName()) : nullptr;
      const std::string body = Body(*child, inherited, indent + std::string(kIndent));
      // An empty block is dropped only when the ancestor has the component under the same parent.
      // A new component, whose `inherited` is null, and one moved to another parent keep theirs,
      // as it records where they stand.
      if (!body.empty() || std::ranges::count(inheritedHere, inherited) == 0)
        text += Block(*child, indent, body);
    }
    return text;
  }

  static std::string Block(const TComponent& component, const std::string& indent, const std::string& body) {
    const std::string label = component.GetName().empty() ? "" : component.GetName() + ": ";
    return Format("%sobject %s%s\n%s%send\n", {indent, label, component.ClassName(), body, indent});
  }

  TRoots FRoots;
};

std::string WriteComponent(TComponent& root, TComponent* ancestor) {
  return TWriter({root, ancestor}).Write();
}

}  // namespace vcl
