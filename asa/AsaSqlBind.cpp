/// Binding host variables to a client statement, and reading its outputs back.

#include <algorithm>
#include <functional>
#include <new>

#include "asa/AsaSqlOperation.h"
#include "asa/ColumnTypes.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

/// After the input describe: a procedure's argument that takes no value.
bool IsOutputOnly(const esql::Tsqlvar& entry) {
  return (entry.GetIndicator() & (esql::kArgumentIn | esql::kArgumentOut)) == esql::kArgumentOut;
}

}  // namespace

bool TAsaSQL::InternalBindOpenVariables(vcl::TStrings& blobVars) {
  Require(GetIsPreparedOpen(), ZEL_ERR_CURS_NOT_PREPARED);
  sqlda_openbind.reset();
  return RunBind(blobVars, [&] {
    if (stmt_open == 0) PrepareQuery(FCurrOpenStatement);
    sqlda_openbind = InternalBindVariables(stmt_open, FVariablesQuery, blobVars);
    FVariablesQuery.SetIsBound(true);
  });
}

bool TAsaSQL::InternalBindExecVariables(vcl::TStrings& blobVars) {
  Require(GetIsPreparedExecute(), ZEL_ERR_STMT_NOT_PREPARED);
  sqlda_execbind.reset();
  sqlda_execbindout.reset();
  FVariablesExecOut.Clear();
  return RunBind(blobVars, [&] {
    if (stmt_exec == 0) PrepareStatement(stmt_exec, FCurrExecStatement);
    sqlda_execbind = InternalBindVariables(stmt_exec, FVariablesExecIn, blobVars);
    sqlda_execbindout = InternalBindOutVariables(stmt_exec, FVariablesExecOut);
    FVariablesExecIn.SetIsBound(true);
    FVariablesExecOut.SetIsBound(true);
  });
}

/// A binding that fails drops its server variables, as the open or execution that would have done so won't
/// run.
bool TAsaSQL::RunBind(const vcl::TStrings& blobVars, auto bind) {
  return Run([&] {
    UndoOnFailure(
        [&] {
          bind();
          FClient->RaiseHeld();
        },
        [&] { InternalDropBlobVariables(blobVars.GetLines()); });
    return true;
  });
}

/// The values go to the statement's inputs in order. The descriptor ends where the values do, and holds those
/// that are left over beyond the inputs, so that the library refuses a value too few or too many: none
/// becomes NULL, and none is lost, in silence. Only an argument that the statement just returns is NULL by
/// itself.
TAsaDescriptor TAsaSQL::InternalBindVariables(esql::StatementNumber& statement,
                                              TVeluneVariableDefs& variables, vcl::TStrings& blobVars) {
  const int count = Described(FClient->AllocDescriptor(0), &statement, esql::Describe::Input)->sqld;
  TAsaDescriptor descriptor = Described(FClient->AllocDescriptor(count), &statement, esql::Describe::Input);
  const int taking =
      FValuePerPlaceholder
          ? count
          : static_cast<int>(std::ranges::count_if(descriptor->Entries(), std::not_fn(IsOutputOnly)));
  if (const int surplus = variables.GetCount() - taking; surplus > 0)
    descriptor = Described(FClient->AllocDescriptor(count + surplus), &statement, esql::Describe::Input);

  int position = 0;
  int nextVariable = 0;
  for (esql::Tsqlvar& entry : descriptor->Entries()) {
    const bool outputOnly = position < count && IsOutputOnly(entry);
    TVeluneFieldDef* def = outputOnly ? nullptr : variables.GetItem(nextVariable);
    if (!outputOnly && !def) break;
    if (def && position < count) def->SetName(NameOf(entry));
    ++position;
    if (!outputOnly || FValuePerPlaceholder) ++nextVariable;
    if (!def || def->GetDataType() == vtUnknown) {
      entry.SetIndicator(esql::kNullIndicator);
      continue;
    }
    const vcl::ByteSpan value = def->In(variables.GetBuffer());
    if (IsBlobType(def->GetDataType())) {
      const std::string name = vcl::Format("blobparam%d", {position});
      InternalCreateBlobVariable(name, value, blobVars);
      def->SetAnsiName(win::ToAnsi(name));
      entry.sqltype = esql::Type::Variable;
      entry.sqldata = const_cast<char*>(def->GetAnsiName().c_str());
    } else {
      entry.sqltype = static_cast<std::int16_t>(def->GetExtDataType());
      entry.sqllen = static_cast<std::int16_t>(def->GetSize());
      entry.sqldata = value.data();
    }
    entry.SetIndicator(0);
  }
  descriptor->sqld = static_cast<std::int16_t>(position);
  return descriptor;
}

/// Fills the empty list `variables` with the statement's outputs.
TAsaDescriptor TAsaSQL::InternalBindOutVariables(esql::StatementNumber& statement,
                                                 TVeluneVariableDefs& variables) {
  const int count = Described(FClient->AllocDescriptor(0), &statement, esql::Describe::Output)->sqld;
  if (count <= 0) return nullptr;
  TAsaDescriptor descriptor = Described(FClient->AllocDescriptor(count), &statement, esql::Describe::Output);
  const std::span<esql::Tsqlvar> entries = descriptor->Entries();

  // Outputs are found by name, so one with a part of its name would be lost.
  const TNames names = DescribeNames(entries, &statement, esql::kMaxEntryLength);
  if (!names.AreWhole) {
    Verify();  // Either the call failed, or the library had no memory for the names.
    throw std::bad_alloc();
  }
  for (int i = 0; i < count; ++i)
    InternalInitFieldDef(variables, entries[i], names.Names[i], esql::kMaxEntryLength);
  variables.SetBufSize(variables.Size());
  for (const TVeluneFieldDef& def : variables)
    entries[def.GetFieldNo()].sqldata = def.In(variables.GetBuffer()).data();
  return descriptor;
}

vcl::Variant TAsaSQL::InternalGetOutValue(const TVeluneFieldDef& def) {
  if (sqlda_execbindout->Entries()[def.GetFieldNo()].GetIndicator() < 0) return vcl::Null;
  vcl::ByteView bytes = def.In(FVariablesExecOut.GetBuffer());
  if (def.GetDataType() == vtBlob) bytes = CountedBytes(bytes);
  return GetFieldData(bytes, def.GetDataType(), nullptr);
}

}  // namespace kestrune
