#pragma once

/// What a provider, which copies rows to clients and applies their changes, asks of a dataset.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Errors.h"

namespace vcl {

class TDataSet;
class TParams;

enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

using TUpdateRecordEvent = std::function<void(TDataSet& delta, TUpdateKind kind, TUpdateAction& action)>;

/// An order of rows. Both lists are field names joined by ";".
struct TIndexDef {
  std::string Fields;
  std::string DescFields;
};

/// A change that a provider could not apply.
class EUpdateError : public EDatabaseError {
 public:
  EUpdateError(const std::string& message, std::string context, int errorCode, int previousError,
               std::exception_ptr original);

  const std::string& GetContext() const { return FContext; }
  int GetErrorCode() const { return FErrorCode; }
  int GetPreviousError() const { return FPreviousError; }
  const std::exception_ptr& GetOriginalException() const { return FOriginal; }

 private:
  std::string FContext;
  int FErrorCode;
  int FPreviousError;
  std::exception_ptr FOriginal;
};

/// The defaults are those of a dataset that knows neither SQL nor transactions.
class IProviderSupport {
 public:
  virtual bool PSIsSQLBased() const { return false; }
  virtual bool PSIsSQLSupported() const { return false; }
  virtual std::string PSGetQuoteChar() const { return {}; }
  virtual std::string PSGetTableName() const { return {}; }
  virtual std::optional<TIndexDef> PSGetDefaultOrder() const { return {}; }

  virtual bool PSInTransaction() const { return false; }
  virtual void PSStartTransaction() {}
  virtual void PSEndTransaction(bool /*commit*/) {}

  /// A list that the dataset owns, or none.
  virtual TParams* PSGetParams() { return nullptr; }
  virtual void PSSetParams(const TParams& /*params*/) {}
  virtual void PSSetCommandText(std::string_view /*commandText*/) {}
  /// Before the provider reads the rows anew.
  virtual void PSReset() {}

  /// By default these two raise `EDatabaseError`.
  virtual void PSExecute();
  /// Answers the number of rows touched. With `resultSet`, opens the statement and hands the dataset over.
  virtual int PSExecuteStatement(std::string_view sql, const TParams& params,
                                 std::unique_ptr<TDataSet>* resultSet);

  /// True when the dataset applied the change itself.
  virtual bool PSUpdateRecord(TUpdateKind /*kind*/, TDataSet& /*delta*/) { return false; }
  /// `error`, which holds a `std::exception`, as the provider reports it; by default with the code 1.
  virtual EUpdateError PSGetUpdateException(const std::exception_ptr& error,
                                            const EUpdateError* previous) const;

 protected:
  ~IProviderSupport() = default;
};

}  // namespace vcl
