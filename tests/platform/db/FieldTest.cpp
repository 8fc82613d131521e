/*
 * Checks what fields do with values: conversion and truncation by type, refusal of bad input,
 * validation, blobs, calculated and lookup fields, and persistent fields with their form file. The
 * two table-driven tests put each value into a fresh TOneField, whose single column has the type
 * under test. The other tests set up their own datasets, because they depend on several records or
 * columns, or on fields created before opening.
 */
#include <cmath>

#include "platform/rtl/FormFile.h"
#include "platform/rtl/Properties.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/Testing.h"

namespace test {
namespace {

using namespace vcl;

TBytes Bytes(std::string_view text) { return {BytesOf(text).begin(), BytesOf(text).end()}; }

/// A new record with one field.
struct TOneField {
  // Columns has to be set before Open, which builds the fields from it. Append then leaves the
  // dataset in insert mode, where values may be written.
  explicit TOneField(TFieldType type, int size = 0) {
    Data.Columns = {{"value", type, size}};
    Data.Open();
    Data.Append();
  }
  // Looks the field up on each use, since a default field lives only as long as the dataset is
  // open.
  TField* operator->() { return &Data.GetField(0); }

  TMemoryDataSet Data;
};

TEST(Field, EveryTypeKeepsItsValuesAndTexts) {
  const TDateTime day = EncodeDate(1850, 3, 15);
  const TDateTime time = EncodeTime(18, 30, 5, 250);
  const TDateTime moment = ComposeDateTime(day, time);
  // 2^53 + 1 is the first whole number that a double can't hold. A detour through floating point
  // would turn the final 3 into a 2.
  const std::int64_t large = (std::int64_t{1} << 53) + 1;
  // String sizes count characters, not UTF-8 bytes: "Müll" takes five bytes but fits size 4.
  // ftBytes pads "ab" with a zero to its size of 3, while ftVarBytes keeps the shorter length.
  // Literals with a zero inside need an explicit length, or they would end there.
  const struct {
    TFieldType Type;
    int Size;
    Variant Given, Kept;
    std::string Text;
  } cases[] = {
      {ftString, 4, "Müller", "Müll", "Müll"},
      {ftString, 70'000, std::string(70'000, 'x'), std::string(70'000, 'x'), std::string(70'000, 'x')},
      {ftString, 4, 12, "12", "12"},
      {ftWideString, 3, "😀😁😂😃", "😀😁😂", "😀😁😂"},
      {ftWideString, 3, "aΩcd", "aΩc", "aΩc"},
      {ftInteger, 0, -6.8, -7, "-7"},
      {ftLargeint, 0, large, large, "9007199254740993"},
      {ftLargeint, 0, "9007199254740993", large, "9007199254740993"},
      {ftFloat, 0, 0.1, 0.1, "0.1"},
      {ftCurrency, 0, Currency{12'500}, 1.25, "1.25"},
      {ftBoolean, 0, false, false, "False"},
      {ftDate, 0, moment, day, "1850-03-15"},
      {ftTime, 0, moment, time, "18:30:05.250"},
      {ftDateTime, 0, moment, moment, "1850-03-15 18:30:05.250"},
      {ftBytes, 3, Bytes("ab"), Bytes({"ab\0", 3}), {"ab\0", 3}},
      {ftVarBytes, 3, Bytes({"a\0", 2}), Bytes({"a\0", 2}), {"a\0", 2}},
      {ftVarBytes, 3, Bytes("abcd"), Bytes("abc"), "abc"},
      {ftMemo, 0, "Grüße", "Grüße", "Grüße"},
      {ftBlob, 0, Bytes({"\0\xE4", 2}), Bytes({"\0\xE4", 2}), {"\0ä", 3}},
      {ftWideMemo, 0, "Ω😀", "Ω😀", "Ω😀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.Type));
    TOneField field(c.Type, c.Size);
    field->SetValue(c.Given);
    field.Data.Post();
    EXPECT_EQ(field->GetValue(), c.Kept);
    EXPECT_EQ(field->GetAsString(), c.Text);

    // Starts again from null and sets the text alone, so each text has to convert back to exactly
    // the kept value.
    field.Data.Edit();
    field->SetValue(Null);
    EXPECT_TRUE(field->GetValue().IsNull());
    EXPECT_EQ(field->GetAsString(), "");
    field->SetAsString(c.Text);
    EXPECT_EQ(field->GetValue(), c.Kept);
  }
}

TEST(Field, AValueThatDoesNotFitRaisesAndChangesNothing) {
  // The numbers lie just or well outside their types: 2^31 is one more than a 32-bit integer
  // holds, and 1e19 exceeds the 64-bit limit of about 9.2e18. NaN needs its own row because it
  // compares false with both ends of a range.
  const struct {
    TFieldType Type;
    Variant Bad;
  } cases[] = {
      {ftInteger, std::int64_t{1} << 31},
      {ftInteger, "12x"},
      {ftLargeint, 1e19},
      {ftFloat, "one"},
      {ftBoolean, "perhaps"},
      {ftDate, "2011-02-30"},
      {ftDateTime, TDateTime{3e6}},
      {ftDateTime, TDateTime{-7e5}},
      {ftDateTime, TDateTime{std::nan("")}},
      {ftString, TVarArray{1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.Type));
    TOneField field(c.Type, c.Type == ftString ? 5 : 0);
    // 1 is valid for each of these types, so a failed assignment that cleared the field would be
    // noticed below.
    field->SetValue(1);
    const Variant before = field->GetValue();
    EXPECT_RAISES(field->SetValue(c.Bad), EDatabaseError, "Invalid value for field 'value'");
    EXPECT_EQ(field->GetValue(), before);
  }

  TOneField large(ftLargeint);
  large->SetAsLargeInt(std::int64_t{1} << 40);
  // 2^40 has to raise here: cut to its low 32 bits it would read as 0.
  EXPECT_RAISES(large->GetAsInteger(), EDatabaseError, "Cannot access field 'value' as type Integer");
  EXPECT_RAISES(large->GetAsDateTime(), EDatabaseError, "as type DateTime");
}

TEST(Field, ValidationSeesTheNewAndTheOldValueAndMayRefuse) {
  TMemoryDataSet data(1);
  data.Open();
  TField& id = data.FieldByName("id");
  int changes = 0;
  id.OnChange = [&](TField&) { ++changes; };
  // While this runs, the field itself reads as the new value, and GetOldValue reads the stored
  // row. Raising leaves the record, its modified flag and OnChange untouched, so only the later
  // change to 2 is counted.
  id.OnValidate = [](TField& field) {
    if (field.GetAsInteger() < field.GetOldValue().ToInteger()) DatabaseError("too small");
  };
  data.Edit();
  EXPECT_RAISES(id.SetAsInteger(0), EDatabaseError, "too small");
  EXPECT_EQ(id.GetAsInteger(), 1);
  EXPECT_FALSE(data.GetModified());
  id.SetAsInteger(2);
  EXPECT_EQ(id.GetOldValue(), Variant(1));
  EXPECT_TRUE(data.GetModified());
  EXPECT_EQ(changes, 1);

  // Closing destroys the default fields, `id` among them, so the assignment has to end with EAbort
  // before it writes to the record.
  id.OnValidate = [&](TField&) { data.Close(); };
  EXPECT_THROW(id.SetAsInteger(3), EAbort);
}

TEST(Field, BlobsGoToAndFromFiles) {
  TOneField field(ftBlob);
  auto& blob = dynamic_cast<TBlobField&>(field.Data.GetField(0));
  blob.SetAsString("content");
  blob.SaveToFile("blob.bin");
  // A missing file has to fail before the old content is dropped, hence the 7 bytes of "content"
  // afterwards.
  EXPECT_THROW(blob.LoadFromFile("missing.bin"), EStreamError);
  EXPECT_EQ(blob.GetBlobSize(), 7);
  blob.Clear();
  blob.LoadFromFile("blob.bin");
  EXPECT_TRUE(blob.GetModified());
  field.Data.Post();
  EXPECT_FALSE(blob.GetModified());
  EXPECT_EQ(blob.GetAsString(), "content");
}

TEST(Field, CalculatedAndLookupFieldsFollowTheirRecord) {
  auto names = std::make_unique<TMemoryDataSet>();
  names->Open();
  names->AppendRecord({2, "two"});
  names->AppendRecord({5, "five"});
  // Closing keeps the rows. Nothing below opens this dataset again explicitly, yet the lookup has
  // to find them.
  names->Close();

  TMemoryDataSet data(2);
  auto& id = data.AddField<TIntegerField>("id");
  auto& label = data.AddField<TStringField>("label", fkCalculated);
  auto& word = data.AddField<TWideStringField>("word", fkLookup);
  // The label reads `word`, so lookup fields have to be filled before this handler runs: id 2
  // gives "2two". Once the lookup dataset is gone, `word` is null and adds nothing, which leaves
  // "5".
  data.OnCalcFields = [&](TDataSet&) { label.SetAsString(id.GetAsString() + word.GetAsString()); };
  EXPECT_RAISES(data.Open(), EDatabaseError, "Lookup information for field 'word' is incomplete");
  word.SetLookupDataSet(names.get());
  word.SetKeyFields("id");
  word.SetLookupKeyFields("id");
  word.SetLookupResultField("name");

  data.Open();
  EXPECT_TRUE(word.IsNull());
  data.Next();
  EXPECT_EQ(label.GetAsString(), "2two");
  data.Edit();
  id.SetAsInteger(5);
  EXPECT_EQ(label.GetAsString(), "5five");
  names.reset();
  data.Post();
  EXPECT_EQ(label.GetAsString(), "5");

  data.OnCalcFields = [](TDataSet& self) { self.Close(); };
  EXPECT_RAISES(data.First(), EDatabaseError, "Cannot open or close");
}

TEST(Field, APersistentFieldNeedsItsColumn) {
  TMemoryDataSet data(1);
  auto& field = data.AddField<TDateField>("name");
  // Field names are compared without regard to case.
  EXPECT_RAISES(data.AddField<TStringField>("NAME"), EDatabaseError, "Duplicate field name");
  EXPECT_RAISES(data.Open(), EDatabaseError,
                "Type mismatch for field 'name', expecting: Date actual: String");
  field.SetFieldName("born");
  EXPECT_RAISES(data.Open(), EDatabaseError, "Field 'born' not found");
  EXPECT_TRUE(field.IsNull());
}

TEST(Field, PersistentFieldsComeBackFromAFormFile) {
  // The reader creates components by class name, so it has to know this class first.
  RegisterClasses({&TMemoryDataSet::Class()});
  TComponent module;
  module.SetName("Module");
  auto& data = module.Create<TMemoryDataSet>();
  data.SetName("Data");
  data.AddField<TIntegerField>("id").SetRequired(true);
  auto& note = module.Create<TStringField>();
  note.SetName("Note");
  note.SetFieldName("note");
  note.SetFieldKind(fkCalculated);
  note.SetSize(40);
  note.SetDataSet(&data);
  data.Open();
  const std::string text = WriteComponent(module);

  TComponent copy;
  ReadComponent(text, copy);
  auto& loaded = dynamic_cast<TDataSet&>(*copy.FindComponent("Data"));
  // The copy was never opened here; its active state comes from the text. The second field is a
  // component of its own, yet it has to be attached as well.
  EXPECT_TRUE(loaded.GetActive());
  ASSERT_EQ(loaded.GetFieldCount(), 2);
  EXPECT_TRUE(loaded.GetField(0).GetRequired());
  EXPECT_EQ(loaded.GetField(1).GetSize(), 40);
  // Writing the copy again shows up any written property that was lost or changed on the way.
  EXPECT_EQ(WriteComponent(copy), text);
}

}  // namespace
}  // namespace test
