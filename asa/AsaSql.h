#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "asa/Session.h"
#include "core/Sql.h"

namespace kestrune {

enum TAsaCursorType : std::uint8_t {
  actDefault,
  actDynamicScroll,
  actFixedScroll,
  actInsensitive,
  actNoScroll,  ///< Forward only.
  actUnique,    ///< Its columns are described anew at each open.
};
std::span<const std::string_view> EnumNames(TAsaCursorType);

/// A statement and its cursor on a `TAsaSession`.
///
/// A lost connection closes the cursor, which sets `Bof` and `Eof`: when a move answers false, look at
/// `LastErrorCode` before you take it for the end of the rows.
class TAsaSQL : public TVeluneSQL {
 public:
  ~TAsaSQL() override;

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  // Settings, which the next open reads.

  TAsaCursorType GetCursorType() const { return FCursorType; }
  void SetCursorType(TAsaCursorType value) { FCursorType = value; }
  TAsaTransIsolation GetTransIsolation() const { return FTransIsolation; }
  void SetTransIsolation(TAsaTransIsolation value) { FTransIsolation = value; }
  /// The prepared query's columns are known only once it runs. Each prepare finds that out afresh.
  bool GetResumable() const;
  void SetResumable(bool value) { multi_result_set = value; }

  /// Runs a text once, without host variables and without touching the prepared sides.
  bool ExecuteImmediate(std::string_view sql);

  bool First() override;
  bool Last() override;
  bool Next() override;
  bool Prev() override;
  bool Curr() override;
  bool Resume() override;
  bool GetStillInProc() const override { return FStillInProc; }

  /// Asks the server to lock the row at `RowPos`.
  bool Lock();
  bool Modify() override;
  bool Append() override;
  bool Delete() override;

  /// The server's access plan for the open cursor; empty after a failure.
  std::string Explain();
  std::string GetTableName() override;

  bool GetNullIndicator(vcl::ByteView nulls, int fieldNo) const override;
  void PutNullIndicator(vcl::ByteSpan nulls, int fieldNo, bool isNull) const override;
  bool GetBlobTruncIndicator(vcl::ByteView nulls, int fieldNo) const override;
  /// Whether the current row holds less than the whole value of that stream's column.
  bool IsBlobTruncated(const TVeluneBlobStream* blob) const;

 protected:
  void InternalLoadLibraryProcs() override;
  bool InternalPrepare(const win::AnsiString& sql) override;

  bool InternalPrepareOpen(const win::AnsiString& sql) override;
  bool InternalBindOpenVariables(vcl::TStrings& blobVars) override;
  bool InternalOpen(bool readOnly, vcl::TStrings& blobVars) override;
  void InternalClose() override;
  void InternalUnprepareOpen() override;

  bool InternalPrepareExecute(const win::AnsiString& sql) override;
  bool InternalBindExecVariables(vcl::TStrings& blobVars) override;
  bool InternalExecute(vcl::TStrings& blobVars) override;
  void InternalUnprepareExecute() override;

  TVariableType InternalGetVariableTypeAndLength(const vcl::Variant& value) override;
  int InternalGetVariableLength(TVeluneFieldTypes type) const override;
  int InternalGetVariableExtType(TVeluneFieldTypes& type) override;
  vcl::Variant InternalGetOutValue(const TVeluneFieldDef& def) override;

  bool InternalIsUniDirectional() const override { return FCursorType == actNoScroll; }
  bool InternalFetchFirst() override;
  bool InternalFetchNext() override;
  bool InternalMoveToFirst() override;
  bool InternalMoveToLast() override;
  bool InternalMoveTo(int rowPos) override;

  vcl::Variant GetFieldData(vcl::ByteView bytes, TVeluneFieldTypes type, TVeluneBlobStream* blob) override;
  void PutFieldData(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value,
                    TVeluneBlobStream* blob) override;

 private:
  TAsaCursorType FCursorType = actDefault;
  TAsaTransIsolation FTransIsolation = atUnchanged;
  bool multi_result_set = false;
  bool FStillInProc = false;
};

}  // namespace kestrune
