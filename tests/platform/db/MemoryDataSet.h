#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/db/DB.h"

namespace test {

/// The smallest dataset that the framework can drive: its rows are field buffers in a vector. Its columns are
/// "id" and "name" unless the test gives others.
class TMemoryDataSet : public vcl::TDataSet {
 public:
  using TRow = std::vector<std::optional<vcl::TBytes>>;

  /// The rows have the ids 1 to `rowCount` and no other values.
  explicit TMemoryDataSet(int rowCount = 0);
  ~TMemoryDataSet() override;

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  int Id() const { return FieldByName("id").GetAsInteger(); }
  /// The first column of the stored rows.
  std::vector<int> StoredIds() const;

  vcl::TDataSource* GetDataSource() const override { return Master.GetDataSource(); }
  bool GetCanModify() const override { return !ReadOnly; }
  bool GetFieldData(const vcl::TField& field, vcl::ByteSpan buffer) override;
  std::unique_ptr<vcl::TStream> CreateBlobStream(vcl::TField& field, vcl::TBlobStreamMode mode) override;
  bool BookmarkValid(vcl::ByteView) override { return true; }
  int CompareBookmarks(vcl::ByteView, vcl::ByteView) const override { return 0; }
  bool Locate(std::string_view, const vcl::Variant&, vcl::TLocateOptions) override { return false; }
  vcl::Variant Lookup(std::string_view keyFields, const vcl::Variant& key,
                      std::string_view resultFields) override;

  std::vector<vcl::TFieldDef> Columns = {{"id", vcl::ftInteger}, {"name", vcl::ftString, 8}};
  std::vector<TRow> Rows;
  vcl::TDataLink Master;
  bool ReadOnly = false;
  /// Called with "open", "read", "edit", "post" or "delete" before the cursor does that; it may raise.
  std::function<void(std::string_view operation)> OnOperation;

 private:
  struct TRecord;
  class TBlobStream;

  static TRecord& RecordOf(vcl::TRecordBuffer& buffer);
  static const TRecord& RecordOf(const vcl::TRecordBuffer& buffer);
  TRecord& CurrentRecord() const;
  int RowCount() const { return static_cast<int>(Rows.size()); }

  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  bool IsCursorOpen() const override { return GetActive(); }
  vcl::TGetResult GetRecord(vcl::TRecordBuffer& buffer, vcl::TGetMode mode, bool doCheck) override;
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = RowCount(); }
  void InternalGotoBookmark(vcl::ByteView bookmark) override { FCursor = vcl::Load<int>(bookmark); }
  void InternalSetToRecord(vcl::TRecordBuffer& buffer) override;
  bool FindRecord(bool, bool) override { return false; }

  std::unique_ptr<vcl::TRecordBuffer> AllocRecordBuffer() override;
  void InternalInitRecord(vcl::TRecordBuffer& buffer) override;
  void ClearCalcFields(vcl::TRecordBuffer& buffer) override;
  void SetFieldData(vcl::TField& field, vcl::ByteView buffer) override;
  void GetBookmarkData(const vcl::TRecordBuffer& buffer, vcl::ByteSpan data) const override;
  void SetBookmarkData(vcl::TRecordBuffer& buffer, vcl::ByteView data) override;
  vcl::TBookmarkFlag GetBookmarkFlag(const vcl::TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(vcl::TRecordBuffer& buffer, vcl::TBookmarkFlag flag) override;

  void InternalEdit() override { vcl::Fire(OnOperation, "edit"); }
  void InternalPost() override;
  void InternalAddRecord(vcl::TRecordBuffer&, bool) override { InternalPost(); }
  void InternalDelete() override;

  int FCursor = -1;
};

}  // namespace test
