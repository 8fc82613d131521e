/*
 * Chains watches onto a lifetime, innermost first, and detaches them all when the lifetime ends.
 */
#include "platform/db/Watch.h"

namespace vcl {

TLifetime::~TLifetime() {
  for (TWatch* watch = FInnermost; watch; watch = watch->FOuter) watch->FLifetime = nullptr;
}

TWatch::TWatch(TLifetime& lifetime)
    : FLifetime(&lifetime), FOuter(std::exchange(lifetime.FInnermost, this)) {}

}  // namespace vcl
