#pragma once

/// A small database layer over a list of rows, which notes the hooks that the core calls.

#include <algorithm>
#include <utility>

#include "core/ZelBase.h"
#include "core/ZelUtil.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"

namespace test {

using namespace kestrune;

class EListLayerError : public EVeluneException {
  using EVeluneException::EVeluneException;
};

class TListSession : public TVeluneSession {
 public:
  TListSession() { SetLibraryFile("empty_client.dll"); }
  ~TListSession() override { ShutDown(); }

  static const vcl::TClass& Class() {
    using S = TVeluneSession;
    static const auto info = vcl::DescribeClass<TListSession, S>(
        "TListSession",
        {vcl::Property("Connected", &S::GetConnected, &S::SetConnected),
         vcl::Property("ConnectOnLoading", &S::GetConnectOnLoading, &S::SetConnectOnLoading, true)});
    return info;
  }
  const vcl::TClass& ClassType() const override { return Class(); }

  /// Notes a client call, which fails when it is the one named in `Failing`.
  bool Call(const std::string& name, bool raise) {
    ZelConcateField(FCalls, " ", name);
    FResult = name == Failing ? -1 : 0;
    return Check(raise);
  }
  std::string TakeCalls() { return std::exchange(FCalls, {}); }

  bool Check(bool raise) override {
    FLastError = {FResult ? Failing + " failed" : "", FResult};
    if (FResult && raise) RaiseLastError(ExceptionClass<EListLayerError>, FLastError.Text, FResult);
    return FResult == 0;
  }
  bool CheckPopError(bool raise) override {
    FResult = FSavedLastError.Code;
    return Check(raise);
  }
  std::string GetLibraryVersion() override { return std::to_string(FVersion()); }
  bool Stop() override { return Call("stop", GetWantExceptions()); }

  std::string Failing;

 private:
  void InternalLoadLibraryProcs() override {
    ZelAssignProcAddress(FVersion, GetLibraryHandle().GetProcAddress("client_version"), ZelDummyProc);
    Call("bind", true);
  }
  void InternalInitLibrary() override { Call("init", true); }
  void InternalFiniLibrary() override { Call("fini", false); }
  void InternalOpenDatabase(void*& handle) override {
    Call("connect", true);
    handle = this;
  }
  void InternalCloseDatabase() override { Call("disconnect", false); }
  void InternalSetHandle(void* handle) override {
    if (handle) Call("adopt", true);
  }
  void InternalCommit(bool wantExceptions) override { Call("commit", wantExceptions); }
  void InternalRollback() override { Call("rollback", GetWantExceptions()); }

  std::string FCalls;
  int FResult = 0;
  int (*FVersion)() = nullptr;
};

/// Any query gives the columns id (integer), name (text), picture (blob), note (wide memo) and a hidden key,
/// and one row for each of `Ids`. Any execution puts the number of its inputs into the output "count".
class TListSQL : public TVeluneSQL {
 public:
  explicit TListSQL(TListSession& session) { SetSession(&session); }
  ~TListSQL() override { ShutDown(); }

  using TVeluneSQL::InternalGetVariableTypeAndLength;

  bool First() override { return Fetch(0); }
  bool Last() override { return Fetch(FRowCount - 1); }
  bool Next() override { return Fetch(FRowPos + 1); }
  bool Prev() override { return Fetch(FRowPos - 1); }
  bool Curr() override { return Fetch(FRowPos); }
  bool Modify() override { return Call("update"); }
  bool Append() override { return Call("insert"); }
  bool Delete() override { return Call("delete"); }

  bool GetNullIndicator(vcl::ByteView nulls, int fieldNo) const override {
    return nulls[fieldNo] != std::byte{};
  }
  void PutNullIndicator(vcl::ByteSpan nulls, int fieldNo, bool isNull) const override {
    nulls[fieldNo] = std::byte{isNull};
  }
  bool GetBlobTruncIndicator(vcl::ByteView, int) const override { return true; }

  std::vector<int> Ids{10, 20, 30};
  win::AnsiString PreparedText;

 private:
  /// Holds "stored" on the server.
  class TListBlob : public TVeluneBlobStream {
    using TVeluneBlobStream::TVeluneBlobStream;
    bool IsWideMemo() const override { return GetFieldName() == "note"; }
    std::optional<vcl::TBytes> InternalLoad() override {
      if (!static_cast<TListSQL&>(GetManager()->GetSQL()).Call("load")) return std::nullopt;
      const vcl::ByteView bytes = vcl::BytesOf(std::string_view("stored"));
      return vcl::TBytes(bytes.begin(), bytes.end());
    }
  };

  bool Call(const std::string& name) {
    return static_cast<TListSession&>(Session()).Call(name, GetWantExceptions());
  }

  bool Fetch(int row) {
    FRowPos = std::clamp(row, -1, FRowCount);
    FBOF = row < 0;
    FEOF = row >= FRowCount;
    if (FBOF || FEOF) return false;
    vcl::Store(FCurrBuffer, Ids[row]);
    FOldBuffer = FCurrBuffer;
    FOldNullsBuffer = FCurrNullsBuffer;
    FBlobManager.ClearBlobs();
    return true;
  }

  void InternalLoadLibraryProcs() override {}
  bool InternalPrepare(const win::AnsiString& sql) override {
    return InternalPrepareOpen(sql) && TVeluneSQL::InternalPrepareExecute(sql);
  }
  bool InternalPrepareOpen(const win::AnsiString& sql) override {
    InternalNeedLibrary();
    if (!Call("prepare")) return false;
    PreparedText = sql;
    InternalAddFieldDef(FFieldDefs, "id", {.DataType = vtInteger, .Size = 4});
    InternalAddFieldDef(FFieldDefs, "name", {.DataType = vtString, .Size = 8});
    InternalAddFieldDef(FFieldDefs, "picture", {.DataType = vtBlob});
    InternalAddFieldDef(FFieldDefs, "note", {.DataType = vtWideMemo});
    InternalAddFieldDef(FFieldDefs, "ID",
                        {.DataType = vtInteger, .Size = 4, .KeyIndicator = kiHiddenKeyField});
    FRecordSize = FFieldDefs.Size();
    FNullsBufSize = FFieldDefs.GetCount();
    FFetchCount = 1;
    InternalAllocOpenBuffer();
    for (const char* name : {"picture", "note"}) FBlobManager.AddBlob(std::make_shared<TListBlob>(name));
    return TVeluneSQL::InternalPrepareOpen(sql);
  }
  bool Bind(TVeluneVariableDefs& variables) {
    variables.SetIsBound(Call("describe"));
    return variables.GetIsBound();
  }
  bool InternalBindOpenVariables(vcl::TStrings&) override { return Bind(FVariablesQuery); }
  bool InternalOpen(bool readOnly, vcl::TStrings& blobVars) override {
    FRowCount = static_cast<int>(Ids.size());
    return Call("open") && TVeluneSQL::InternalOpen(readOnly, blobVars);
  }
  void InternalClose() override {
    const bool wasOpen = GetOpened();
    if (wasOpen) {
      FireReleaseEvent(BeforeClose);
      Call("close");
    }
    TVeluneSQL::InternalClose();
    if (wasOpen) FireReleaseEvent(AfterClose);
  }
  void InternalUnprepareOpen() override {
    Call("drop");
    TVeluneSQL::InternalUnprepareOpen();
  }

  bool InternalPrepareExecute(const win::AnsiString& sql) override {
    return Call("prepare") && TVeluneSQL::InternalPrepareExecute(sql);
  }
  bool InternalBindExecVariables(vcl::TStrings&) override {
    FVariablesExecOut.Clear();
    InternalAddFieldDef(FVariablesExecOut, "count", {.DataType = vtInteger, .Size = 4});
    FVariablesExecOut.SetBufSize(4);
    return Bind(FVariablesExecIn);
  }
  bool InternalExecute(vcl::TStrings&) override {
    vcl::Store(FVariablesExecOut.GetBuffer(), FVariablesExecIn.GetCount());
    static_cast<TListSession&>(Session()).Call("execute", false);
    CheckPushError();
    Call("tidy");
    return CheckPopError(GetWantExceptions());
  }

  int InternalGetVariableLength(TVeluneFieldTypes type) const override { return type == vtUnknown ? 0 : 8; }
  int InternalGetVariableExtType(TVeluneFieldTypes& type) override { return type; }
  vcl::Variant InternalGetOutValue(const TVeluneFieldDef& def) override {
    return GetFieldData(def.In(FVariablesExecOut.GetBuffer()), def.GetDataType(), nullptr);
  }

  bool InternalIsUniDirectional() const override { return false; }
  bool InternalFetchFirst() override { return First(); }
  bool InternalFetchNext() override { return Next(); }
  bool InternalMoveToFirst() override { return InternalMoveTo(-1); }
  bool InternalMoveToLast() override { return InternalMoveTo(FRowCount); }
  bool InternalMoveTo(int rowPos) override {
    FRowPos = std::clamp(rowPos, -1, FRowCount);
    return true;
  }

  vcl::Variant GetFieldData(vcl::ByteView bytes, TVeluneFieldTypes type, TVeluneBlobStream* blob) override {
    if (blob) return blob->ReadAll();
    if (type == vtInteger) return vcl::Load<int>(bytes);
    return vcl::Utf8Of(vcl::UpToZero(bytes));
  }
  void PutFieldData(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value,
                    TVeluneBlobStream*) override {
    if (type == vtInteger) vcl::Store(bytes, SetVarToInt(value));
    if (type == vtString) vcl::CharsOf(bytes)[SetVarToStr(value).copy(vcl::CharsOf(bytes).data(), 7)] = '\0';
  }
};

}  // namespace test
