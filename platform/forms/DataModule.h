#pragma once

#include "platform/rtl/Component.h"

namespace vcl {

/// A home for components that are not seen. `Screen` lists it for as long as it lives.
class TDataModule : public TComponent {
 public:
  TDataModule();
  ~TDataModule() override;

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }
};

}  // namespace vcl
