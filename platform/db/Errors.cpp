/*
 * Both functions end in the one throw in DatabaseError, which turns a component named "Orders" and
 * "Record not found" into "Orders: Record not found".
 */
#include "platform/db/Errors.h"

#include "platform/rtl/Component.h"

namespace vcl {

void DatabaseError(std::string_view message, const TComponent* component) {
  // A null component and one without a name both leave the message bare.
  const bool named = component && !component->GetName().empty();
  throw EDatabaseError(named ? Format("%s: %s", {component->GetName(), message}) : std::string(message));
}

void DatabaseErrorFmt(std::string_view format, std::initializer_list<TFormatArg> args,
                      const TComponent* component) {
  DatabaseError(Format(format, args), component);
}

}  // namespace vcl
