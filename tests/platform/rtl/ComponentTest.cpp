/*
 * Tests the base of the component system: names and ownership, links that clear themselves, class
 * registration and the application's exception handler. Several tests change the structure from
 * inside a callback, for example by freeing a sibling during destruction. The order lists and
 * counters show that each object is then freed or notified just once.
 */
#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"
#include "tests/support/Testing.h"

namespace vcl {
namespace {

using testing::ElementsAre;

struct TMortal : TComponent {
  explicit TMortal(std::function<void(TMortal&)> lastWords) : LastWords(std::move(lastWords)) {}
  // The callback runs before the base destructor, so it can still ask the component for its owner
  // and state.
  ~TMortal() override { LastWords(*this); }

  std::function<void(TMortal&)> LastWords;
};

TEST(Component, NamesAreIdentifiersAndUniqueInTheOwner) {
  TComponent owner;
  auto& orders = owner.Create<TComponent>();
  auto& other = owner.Create<TComponent>();
  orders.SetName("orders");
  // Changing only the case of its own name is no clash with itself.
  orders.SetName("Orders");
  EXPECT_EQ(owner.FindComponent("ORDERS"), &orders);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  for (const char* name : {"orders", "1st", "a.b"}) EXPECT_THROW(other.SetName(name), EComponentError);

  std::unique_ptr<TComponent> removed = owner.RemoveComponent(orders);
  EXPECT_EQ(removed->GetOwner(), nullptr);
  EXPECT_THROW(owner.RemoveComponent(orders), EComponentError);
  // A removed component gives its name free. Once other has taken it, the removed one can no
  // longer come back under "Orders".
  other.SetName("orders");
  EXPECT_THROW(owner.InsertComponent(std::move(removed)), EComponentError);
}

TEST(Component, DesigningReachesWhatItOwnsNowAndLater) {
  TComponent owner;
  auto& early = owner.Create<TComponent>().Create<TComponent>();
  owner.SetDesigning(true);
  EXPECT_TRUE(early.IsDesigning());
  EXPECT_TRUE(owner.Create<TComponent>().IsDesigning());
}

TEST(Component, FreesWhatItOwnsLastFirstWhileTheyFreeEachOther) {
  std::vector<int> order;
  {
    TComponent owner;
    owner.Create<TMortal>([&](TMortal&) { order.push_back(1); });
    auto& second = owner.Create<TMortal>([&](TMortal&) { order.push_back(2); });
    owner.Create<TMortal>([&](TMortal&) { order.push_back(3); });
    owner.Create<TMortal>([&, sibling = &second](TMortal& self) {
      order.push_back(4);
      // The owner marks its components as being destroyed before it frees the first, so a callback
      // can tell that its siblings are going too.
      EXPECT_TRUE(self.IsDestroying() && sibling->IsDestroying());
      self.GetOwner()->RemoveComponent(*sibling);
    });
  }
  // Freeing starts with the last one, 4, whose callback removes 2 and so destroys it on the spot.
  // Then 3 and 1 follow, and 2 is not freed again.
  EXPECT_THAT(order, ElementsAre(4, 2, 3, 1));
}

TEST(Link, ClearsWithItsCurrentTargetAndMayFreeLinksMeanwhile) {
  using Link = TLink<TComponent>;
  auto former = std::make_unique<TComponent>();
  auto target = std::make_unique<TComponent>();
  int cleared = 0;
  Link moved([&] { ++cleared; });
  moved = former.get();
  moved = target.get();
  // The link has moved on to another target, so the end of the former one must neither clear it
  // nor call back.
  former.reset();
  EXPECT_EQ(moved.Get(), target.get());

  std::vector<std::unique_ptr<Link>> rivals;
  // Whichever rival is told first destroys all three, itself included, while the target is still
  // going through its links.
  for (int i = 0; i < 3; ++i)
    *rivals.emplace_back(std::make_unique<Link>([&] { rivals.clear(); })) = target.get();
  target.reset();
  EXPECT_FALSE(moved);
  EXPECT_EQ(cleared, 1);
  EXPECT_TRUE(rivals.empty());
}

TEST(Class, IsRegisteredForAsLongAsItExists) {
  std::vector<std::string> pages;
  // Takes the place of the procedure that receives registered components, for the length of this
  // test.
  const ScopedValue palette(RegisterComponentsProc,
                            [&](std::string_view page, const TClass&) { pages.emplace_back(page); });
  {
    const auto type = DescribeClass<TMortal, TComponent>("TMortal");
    RegisterComponents("Tests", {&type});
    EXPECT_EQ(FindClass("tmortal"), &type);
    EXPECT_TRUE(type.InheritsFrom(TPersistent::Class()));
    EXPECT_FALSE(TComponent::Class().InheritsFrom(type));
    // TMortal has no default constructor, so its class can be described but not created.
    EXPECT_RAISES(type.Create(), EComponentError, "TMortal");
  }
  EXPECT_EQ(FindClass("TMortal"), nullptr);
  EXPECT_THAT(pages, ElementsAre("Tests"));
}

TEST(ApplicationHandler, HearsOfEveryErrorButAnAbortAndMayItselfFail) {
  std::vector<std::string> shown;
  const auto before = SetApplicationExceptionHandler([&](TObject*, const std::exception& error) {
    // EAbort is not passed on, and the thrown int, which is no std::exception, arrives as "Unknown
    // exception".
    shown.emplace_back(error.what());
    throw Exception("in the handler");
  });
  for (const auto& error : {std::make_exception_ptr(EAbort()), std::make_exception_ptr(EListError("list")),
                            std::make_exception_ptr(1)}) {
    try {
      std::rethrow_exception(error);
    } catch (...) {
      // The handler throws each time, so an exception that got out of this call would end the
      // test.
      ApplicationHandleException(nullptr);
    }
  }
  // The handler refers to the local list, so it has to be replaced before the test returns.
  SetApplicationExceptionHandler(before);
  EXPECT_THAT(shown, ElementsAre("list", "Unknown exception"));
}

}  // namespace
}  // namespace vcl
