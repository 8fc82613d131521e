/*
 * Tests reading and writing components as form text. The central text, kRoom, is in exactly the
 * form the writer produces, so reading and writing it must give the same characters. TRoom is the
 * root that receives such text and records in LoadOrder which lamps report that they are loaded.
 * Further tests cover handwritten text, inherited forms stored as differences, and errors, after
 * which the root must be as it was before.
 */
#include <numeric>

#include "platform/rtl/FormFile.h"
#include "tests/platform/rtl/Lamp.h"
#include "tests/support/Testing.h"

namespace vcl {
namespace {

using test::TLamp;
using testing::ElementsAre;

// The values are picked to show losses. Serial is -(2^53 + 1), which a double cannot hold, Lit is
// written because its default is True, and Next names a lamp that comes later. The data has 34
// bytes, 32 in the first line and 2 in the second, so it also tests where the writer breaks lines.
constexpr std::string_view kRoom = R"(object Room: TLamp
  object Desk: TLamp
    Serial = -9007199254740993
    Lit = False
    Watts = 40
    Price = 0.1
    Label = 'Zoë''s'#13#10'lamp'
    Tint = tiBlue
    Tints = [tiWhite, tiBlue]
    Next = Spare
    Notes.Strings = (
      'first'
      '')
    Shade.Data = {
      424D000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D
      FEFF}
    OnLoaded = Record
    object Clip: TLamp
      Next = Room
      OnLoaded = Record
    end
  end
  object Spare: TLamp
    OnLoaded = Record
  end
end
)";

struct TRoom : TLamp {
  TRoom() {
    RegisterClasses({&TLamp::Class(), &TComponent::Class()});
    // "Record" must be published before any reading, because the text refers to its handler by
    // that name. It notes the sender's name.
    PublishMethod<TNotifyEvent>("Record", [this](TObject* sender) {
      LoadOrder.push_back(static_cast<TComponent*>(sender)->GetName());
    });
  }
  // Delegating first completes the registration and the handler, then the text is read into the
  // finished object.
  explicit TRoom(std::string_view text) : TRoom() { ReadComponent(text, *this); }

  // The name must belong to an owned component, since the result is dereferenced without a check;
  // one that is no lamp throws std::bad_cast.
  TLamp& operator[](std::string_view name) { return dynamic_cast<TLamp&>(*FindComponent(name)); }

  std::vector<std::string> LoadOrder;
};

TEST(FormFile, ReadsEveryKindOfPropertyAndWritesTheSameText) {
  TRoom room(kRoom);
  TLamp& desk = room["Desk"];
  EXPECT_EQ(desk.GetSerial(), -9007199254740993);
  EXPECT_FALSE(desk.GetLit());
  EXPECT_EQ(desk.GetPrice(), 0.1);
  EXPECT_EQ(desk.GetLabel(), "Zoë's\r\nlamp");
  EXPECT_EQ(desk.GetTint(), test::tiBlue);
  EXPECT_EQ(desk.GetTints(), (Set{test::tiWhite, test::tiBlue}));
  EXPECT_EQ(desk.GetNext(), &room["Spare"]);
  EXPECT_THAT(desk.GetNotes().GetLines(), ElementsAre("first", ""));
  EXPECT_EQ(desk.GetShade().GetBitmap().GetBytes().size(), 34U);
  // Clip is found through the room, which owns it although the text nests it in Desk. The nesting
  // is kept in the Parent link.
  EXPECT_EQ(room["Clip"].Parent.Get(), &desk);
  EXPECT_EQ(room["Clip"].GetNext(), &room);
  EXPECT_EQ(WriteComponent(room), kRoom);
}

TEST(FormFile, KeepsEveryByteOfATextAndComponentsWithoutAName) {
  std::string bytes(256, '\0');
  std::iota(bytes.begin(), bytes.end(), 0);
  TRoom room;
  // After all 256 byte values comes a digit, which must not be taken as part of the character code
  // before it, and then a quote that needs doubling.
  room.SetLabel(bytes + "1'");
  room.GetNotes().Add("'two'\nlines");
  room.Create<TLamp>().SetPrice(-1e300);

  const std::unique_ptr<TComponent> copy = ReadComponent(WriteComponent(room));
  EXPECT_EQ(dynamic_cast<TLamp&>(*copy).GetLabel(), room.GetLabel());
  EXPECT_EQ(dynamic_cast<TLamp&>(*copy).GetNotes().GetLines(), room.GetNotes().GetLines());
  EXPECT_EQ(dynamic_cast<TLamp&>(copy->GetComponent(0)).GetPrice(), -1e300);
}

TEST(FormFile, ReadsWhatAPersonWrites) {
  // It has a byte order mark, mixed case, several properties on one line and a joined string. $FF
  // is 255, #8364 is the euro sign, and 55357 with 56832 is a UTF-16 surrogate pair that makes one
  // character, U+1F600.
  TRoom room(
      "\xEF\xBB\xBFOBJECT Room : tlamp\r\n watts=$FF lit = false label = 'a' +\r\n #8364#55357#56832 End");
  EXPECT_EQ(room.GetWatts(), 255);
  EXPECT_FALSE(room.GetLit());
  EXPECT_EQ(room.GetLabel(), "a€😀");
}

TEST(FormFile, LoadedComesAfterAllReadingWithTheRootLast) {
  TRoom room;
  auto& desk = room.Create<TLamp>();
  desk.SetName("Desk");
  int changes = 0;
  desk.GetNotes().OnChange = [&](TObject*) {
    ++changes;
    EXPECT_TRUE(desk.IsReading() && desk.IsLoading() && room.IsLoading());
  };
  room.OnLoaded = [&](TObject*) {
    // Clip comes before Desk, in which it is nested. By the time the root is told, no component is
    // still loading.
    EXPECT_THAT(room.LoadOrder, ElementsAre("Clip", "Desk", "Spare"));
    EXPECT_FALSE(desk.IsReading() || desk.IsLoading());
    room.LoadOrder.emplace_back("Room");
  };
  ReadComponent(kRoom, room);
  // Both lines of Notes arrive as a single change.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(room.LoadOrder.size(), 4U);
}

TEST(FormFile, AnInheritedFormHoldsOnlyItsDifferences) {
  TRoom ancestor(kRoom);
  TRoom room(kRoom);
  room.SetName("Study");
  // The root's new name is part of its heading and not a difference between properties, so nothing
  // else is written.
  EXPECT_EQ(WriteComponent(room, &ancestor), "object Study: TLamp\nend\n");

  TLamp& desk = room["Desk"];
  // True is the default of Lit, yet it is written, because the ancestor's Desk has False and
  // leaving it out would bring that back.
  desk.SetLit(true);
  desk.SetNext(nullptr);
  desk.GetNotes().Clear();
  // Asking for the icon gives up the bitmap, so the data becomes empty and is written as {}.
  desk.GetShade().GetIcon();
  desk.OnLoaded = nullptr;
  // Spare has only moved, so it appears under its new parent with no properties.
  room["Spare"].Parent = &desk;
  room.Create<TLamp>().SetName("Extra");
  const std::string text = WriteComponent(room, &ancestor);
  EXPECT_EQ(text, R"(object Study: TLamp
  object Desk: TLamp
    Lit = True
    Next = nil
    Notes.Strings = ()
    Shade.Data = {}
    OnLoaded = nil
    object Spare: TLamp
    end
  end
  object Extra: TLamp
  end
end
)");

  TRoom copy;
  // The texts are applied in turn, first the ancestor's and then the differences.
  ReadInheritedComponent({kRoom, text}, copy);
  EXPECT_EQ(WriteComponent(copy, &ancestor), text);
  // Desk is missing because its OnLoaded was set to nil by the second text.
  EXPECT_THAT(copy.LoadOrder, ElementsAre("Clip", "Spare"));
}

TEST(FormFile, RefusesToWriteWhatCouldNotBeReadBack) {
  TRoom ancestor(kRoom);
  TRoom room(kRoom);
  // The target belongs to another room, so no name in this text could lead back to it.
  room["Desk"].SetNext(&ancestor["Spare"]);
  EXPECT_RAISES(WriteComponent(room), EStreamError, "Desk.Next");
  room.RemoveComponent(room["Desk"]);
  // Differences can add or change a component but not take one away, so the missing Desk cannot be
  // expressed.
  EXPECT_RAISES(WriteComponent(room, &ancestor), EStreamError, "'Desk'");
}

TEST(FormFile, ADamagedLineIsReportedByItsNumberAndLeavesNothingBehind) {
  // Each line goes inside Desk, next to the part of the message it must cause. Some sit just past
  // a limit: 65536 does not fit a 16-bit character code, 2147483648 is one more than an int holds,
  // and the first two of three "end" already close Desk and Room.
  const std::pair<std::string, std::string> cases[] = {
      {"Watts 40", "'=' expected"},
      {"Watts = ,", "A value expected"},
      {"Label = 'open", "A closing quote expected"},
      {"Label = #65536", "number expected"},
      {"Tints = [tiRed tiBlue]", "',' or ']' expected"},
      {"Notes.Strings = ('a' 1)", "')' expected"},
      {"Shade.Data = {424}", "second hexadecimal digit"},
      {"end end end", "The end of the text expected"},
      {"Volts = 1", "Desk.Volts: The property does not exist"},
      {"Watts.Max = 1", "does not exist"},
      {"Watts = '40'", "Invalid property value"},
      {"Watts = 4.5", "Invalid property value"},
      {"Watts = 2147483648", "Invalid property value"},
      {"Tint = tiGreen", "Invalid property value"},
      {"Notes = ('a')", "Invalid property value"},
      {"Watts = -1", "Desk.Watts: Too dark"},
      {"Shade.Data = {00}", "The image is not valid"},
      {"Next = Nobody", "no component named Nobody"},
      {"Next = Own", "Invalid property value"},
      {"OnLoaded = Nothing", "no handler named Nothing"},
      {"OnLoaded = Count", "of another kind"},
      {"object Fan: TFan end", "TFan: The class is not registered"},
      {"object 1st: TLamp end", "not a valid component name"},
      {"object desk: TLamp end", "occurs twice"},
      {"object Own: TLamp end", "is no TLamp"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    TRoom room;
    // Own is there before the reading, and the count of 1 below shows that it survives while Desk
    // is gone. It is a plain component, so it also serves the cases that need a name of the wrong
    // type.
    room.Create<TComponent>().SetName("Own");
    room.PublishMethod<std::function<void(int)>>("Count", [](int) {});
    const std::string text =
        "object Room: TLamp\nobject Desk: TLamp OnLoaded = Record\n" + line + "\nend\nend";
    EXPECT_THAT([&] { ReadComponent(text, room); },
                testing::ThrowsMessage<EReadError>(
                    AllOf(testing::HasSubstr("line 3 "), testing::HasSubstr(message))));
    EXPECT_EQ(room.GetComponentCount(), 1);
    EXPECT_FALSE(room.IsReading() || room.IsLoading());
    EXPECT_TRUE(room.LoadOrder.empty());
  }
}

TEST(FormFile, ATextThatIsCutShortOrNestedWithoutEndIsAnError) {
  // The last size tried lacks the "d" of the final "end". With only the line break missing the
  // text would be complete, hence the - 1.
  for (std::size_t size = 0; size < kRoom.size() - 1; ++size)
    EXPECT_THROW(TRoom{kRoom.substr(0, size)}, EReadError);
  std::string nested;
  // A reader that simply recursed would run out of stack here, so the depth has to be limited.
  for (int i = 0; i < 100'000; ++i) nested += "object TLamp ";
  EXPECT_RAISES(ReadComponent(nested), EReadError, "too deeply");
}

TEST(FormFile, AnErrorOfLoadedPassesUnchangedAndLeavesNothingBehind) {
  TRoom room;
  // This takes the place of the handler from TRoom. Its first call, for Clip, frees a lamp that
  // has yet to be told, then throws.
  room.PublishMethod<TNotifyEvent>("Record", [&](TObject*) {
    room.RemoveComponent(room["Spare"]);
    throw EInvalidOperation("No power");
  });
  // The exception keeps its own type and is not turned into an EReadError, since the text itself
  // was sound.
  EXPECT_RAISES(ReadComponent(kRoom, room), EInvalidOperation, "No power");
  EXPECT_EQ(room.GetComponentCount(), 0);
  EXPECT_FALSE(room.IsLoading());
}

}  // namespace
}  // namespace vcl
