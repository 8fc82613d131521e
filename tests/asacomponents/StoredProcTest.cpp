/*
 * Runs stored procedures and functions on a test database through one TAsaStoredProc and checks
 * the parameters, call text, outputs, result sets and errors that come back. Create makes a
 * routine whose first statement adds a row to the table runs, so Runs tells how often the server
 * really executed it. Proc reaches the server through Session, whose client library is the spy's
 * file, so a test can make a chosen request fail. The usual path is to create, prepare and set
 * inputs, then to call ExecProc for outputs, or Open, Rows and Resume for result sets.
 */
#include "asacomponents/ZelAsaDS.h"
#include "tests/support/ClientSpy.h"
#include "tests/support/Database.h"

namespace kestrune {
namespace {

using ::testing::ElementsAre;

class StoredProc : public ::testing::Test {
 protected:
  StoredProc() {
    Database.Run("create table runs(n integer)");
    Database.Configure(Session);
    Session.SetLibraryFile(Spy.File());
    Proc.SetSession(&Session);
  }

  /// Makes a procedure that counts its runs, and names it to `Proc`.
  void Create(std::string_view kind, std::string_view name, std::string_view head, std::string_view body) {
    // The insert comes before the body so that a function is counted too, although its body ends
    // in a return. The body must close its own statements with semicolons; an empty one still
    // leaves a valid block.
    Database.Run(
        vcl::Format("create %s %s%s begin insert into runs values (1); %s end", {kind, name, head, body}));
    // Proc ends up on the routine made last, so a test that makes several must set the name again
    // to call an earlier one.
    Proc.SetStoredProcName(name);
  }
  // Any head given here must declare n, which both the body and the lines below use. With n at 5
  // the first result set is a=5, a=6, and the second is one row with b and c.
  void CreateReport(std::string_view head = "(in n integer)") {
    Create("procedure", "report", head, "select n as a union all select n + 1; select 'x' as b, 'y' as c;");
    Proc.Prepare();
    Proc.ParamByName("n").SetAsInteger(5);
  }
  int Runs() { return Database.Value("select count(*) from runs").ToInteger(); }

  // Walks the current result set from its first row, field by field within a row: one row of two
  // columns gives two cells, such as b=x, c=y. It does not move on to the next set; that takes
  // Resume.
  std::vector<std::string> Rows() {
    std::vector<std::string> cells;
    for (Proc.First(); !Proc.GetEof(); Proc.Next())
      for (const vcl::TField* field : Proc.GetFields())
        cells.push_back(field->GetFieldName() + '=' + field->GetAsString());
    return cells;
  }

  // Members are destroyed in reverse order, so Proc goes before the Session it uses, and both go
  // before the spy and the database.
  test::Database Database;
  test::ClientSpy Spy;
  TAsaSession Session;
  TAsaStoredProc Proc;
};

TEST_F(StoredProc, DiscoversItsParametersAndWritesTheCall) {
  Create("procedure", "mix", "(out @total double, in a integer, inout b varchar(9))",
         "set @total = a / 2.0; set b = b || '!';");
  TVeluneParams params;
  // Fills a separate list without preparing Proc, which the next line checks.
  Proc.CopyParams(params);
  EXPECT_FALSE(Proc.GetPrepared());
  std::vector<std::tuple<std::string, TVeluneParamType, TVeluneParamDataType>> found;
  for (const TVeluneParam* p : params.GetDistinctParams())
    found.emplace_back(p->GetAlias(), p->GetParamType(), p->GetDataType());
  EXPECT_THAT(found,
              ElementsAre(std::tuple("@total", vptOutput, vtFloat), std::tuple("a", vptInput, vtInteger),
                          std::tuple("b", vptInputOutput, vtString)));

  params.ParamByName("a").SetAsInteger(3);
  params.ParamByName("b").SetAsString("hi");
  Proc.Prepare();
  // The values were set in the copied list before Proc was prepared. Handing them over afterwards
  // must keep the prepared state.
  Proc.SetParams(params);
  EXPECT_TRUE(Proc.GetPrepared());
  // The parameter keeps its alias @total, but its marker in the call text drops the @ sign.
  EXPECT_EQ(vcl::Trim(Proc.GetText()), "call mix(:total,:a,:b)");
  Proc.ExecProc();
  // Runs the same call a second time. As b goes both in and out, the first call turns hi into hi!
  // and the second takes that and gives hi!!.
  Proc.PSExecute();
  EXPECT_EQ(Proc.ParamByName("@total").GetAsFloat(), 1.5);
  EXPECT_EQ(Proc.ParamByName("b").GetAsString(), "hi!!");
  EXPECT_EQ(Runs(), 2);

  // A new name must drop both the parameters and the prepared state of the old procedure.
  Proc.PSSetCommandText("other");
  EXPECT_EQ(Proc.GetParamCount(), 0);
  EXPECT_FALSE(Proc.GetPrepared());
}

TEST_F(StoredProc, CallsTheFunctionOfTheNamedOwner) {
  Database.Run("grant connect to clerk identified by 'secret'");
  Create("function", "twice", "(in word varchar(9)) returns varchar(20)", "return word || word;");
  // Shares its name with the function above but has another owner and another input type. If the
  // wrong one ran, it would double the text and return 2121 for 21, not 42.
  Create("function", "clerk.twice", "(in n integer) returns integer", "return 2 * n;");
  Proc.SetStoredProcName(" clerk .twice ");
  Proc.Prepare();
  // The blanks around both parts of the name are gone, and the return value becomes a leading
  // parameter named after the function, without its owner.
  EXPECT_EQ(vcl::Trim(Proc.GetText()), ":twice = call clerk.twice(:n)");
  Proc.ParamByName("n").SetAsInteger(21);
  Proc.ExecProc();
  EXPECT_EQ(Proc.ParamByName("twice").GetValue(), vcl::Variant(42));
  EXPECT_EQ(Runs(), 1);

  TVeluneParams params;
  // The quotes belong to the owner's name and must stay data in the lookup. No parameters, and an
  // error code that is not negative, show that the lookup ran and found nothing.
  Proc.SetStoredProcName("x' or ''='.twice");
  Proc.CopyParams(params);
  EXPECT_EQ(params.GetCount(), 0);
  EXPECT_FALSE(Proc.SPNeedsLateDescribe());
  EXPECT_GE(Session.GetLastErrorCode(), 0);
}

TEST_F(StoredProc, TakesTheParametersOfTheOneProcedureThatTheCallRuns) {
  Database.Run("grant connect to \"o'brien\" identified by 'secret'");
  Database.Run("grant connect to clerk identified by 'secret'");
  Create("procedure", "\"o'brien\".showorders", "(inout n integer) result(x integer)",
         "set n = n + 1; select n as x;");
  Create("procedure", "owner.showorders", "(in m integer)", "");
  Create("procedure", "\"select\"", "()", "");
  // Param names the single parameter expected; when it is empty, the procedure has none. The calls
  // show quotes kept where a name needs them, as for o'brien and select, and dropped around
  // showorders.
  const struct {
    std::string_view Name;
    std::string_view Call;
    std::string_view Param;
  } cases[] = {
      {"showorders", "call showorders(:m)", "m"},
      {"owner.showorders", "call owner.showorders(:m)", "m"},
      {"\"o'brien\".showorders", "call \"o'brien\".showorders(:n)", "n"},
      {"o'brien.showorders", "call \"o'brien\".showorders(:n)", "n"},
      {" \"O'BRIEN\" . \"showorders\" ", "call \"O'BRIEN\".showorders(:n)", "n"},
      {"\"owner\".\"select\"", "call owner.\"select\"()", ""},
  };
  for (const auto& [name, call, param] : cases) {
    SCOPED_TRACE(name);
    Proc.SetStoredProcName(name);
    Proc.Prepare();
    EXPECT_EQ(vcl::Trim(Proc.GetText()), call);
    EXPECT_EQ(Proc.GetParamCount(), param.empty() ? 0 : 1);
    // The procedure with n has both an inout parameter and a result clause, which is what calls
    // for a late describe; the others have no result clause.
    EXPECT_EQ(Proc.SPNeedsLateDescribe(), param == "n");
    if (param.empty()) {
      Proc.ExecProc();
      continue;
    }
    Proc.ParamByName(param).SetAsInteger(1);
    Proc.ExecProc();
    // The procedure with n adds one to it, so 1 comes back as 2, while the input m stays at 1.
    // This tells which of the two procedures ran.
    EXPECT_EQ(Proc.ParamByName(param).GetAsInteger(), param == "n" ? 2 : 1);
  }
  EXPECT_EQ(Runs(), std::size(cases));

  // A user without a procedure of that name calls the one made first.
  Session.Close();
  Session.SetLoginUser("clerk");
  Session.SetLoginPassword("secret");
  Proc.SetStoredProcName("showorders");
  // The session was closed above, so preparing also connects it again, now as clerk.
  Proc.Prepare();
  EXPECT_EQ(Proc.GetParams().GetParam(0).GetName(), "n");

  Proc.SetStoredProcName("\"o'brien.showorders");
  EXPECT_RAISES(Proc.Prepare(), vcl::EDatabaseError,
                "A quote is not closed in the name \"o'brien.showorders");
}

TEST_F(StoredProc, ReturnsOutputsOfEveryTypeAndNull) {
  const vcl::TDateTime day = vcl::EncodeDate(2011, 3, 15);
  const vcl::TDateTime time = vcl::EncodeTime(18, 30, 5, 250);
  const vcl::TBytes bytes = {std::byte{1}, std::byte{0}, std::byte{255}};
  // Values are picked to expose a detour through a narrower type: 2 to the power 53 plus 1 has no
  // exact double, and 4294967295 does not fit a signed 32-bit integer. Two bytes in a varbinary(6)
  // must come back as two, not padded to six.
  const struct {
    std::string_view Type;
    TVeluneParamDataType DataType;
    vcl::Variant Value;
  } cases[] = {
      {"smallint", vtInteger, -7},
      {"integer", vtInteger, 70'000},
      {"bigint", vtInt64, (1LL << 53) + 1},
      {"unsigned int", vtInt64, 4'294'967'295LL},
      {"double", vtFloat, 0.1},
      {"numeric(10,2)", vtFloat, 12.25},
      {"bit", vtBoolean, true},
      {"date", vtDate, day},
      {"time", vtTime, time},
      {"timestamp", vtDateTime, vcl::ComposeDateTime(day, time)},
      {"varchar(5)", vtString, "Grüße"},
      {"nvarchar(3)", vtString, "Ω😀x"},
      {"long varchar", vtMemo, std::string(20'000, 'm')},
      {"varbinary(3)", vtBinary, bytes},
      {"varbinary(6)", vtBinary, vcl::TBytes{std::byte{1}, std::byte{2}}},
      {"long binary", vtBlob, vcl::TBytes(20'000)},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    Create("procedure", "echo" + std::to_string(++number),
           vcl::Format("(in given %s, out back %s)", {c.Type, c.Type}), "set back = given;");
    Proc.Prepare();
    // The reference is held across all three calls below, so ExecProc must update this parameter
    // in place and not replace it.
    TVeluneParam& back = Proc.ParamByName("back");
    EXPECT_EQ(back.GetDataType(), c.DataType);
    // The null in the middle shows that an output does not keep the earlier value, and the value
    // after it that the null state is cleared again.
    for (const vcl::Variant& value : {c.Value, vcl::Variant(vcl::Null), c.Value}) {
      Proc.ParamByName("given").SetValue(value);
      Proc.ExecProc();
      EXPECT_TRUE(back.GetValue() == value) << back.GetValue().GetType() << ' ' << back.GetAsString();
    }
  }
  EXPECT_EQ(Runs(), 3 * number);
}

TEST_F(StoredProc, AnUnsignedIntegerAboveTheSignedRangeIsCalledSavedAndLoadedExactly) {
  Database.Run("create table kept(u unsigned int)");
  Create("procedure", "keep", "(in u unsigned int)", "insert into kept values (u);");
  Proc.Prepare();
  TVeluneParam& u = Proc.ParamByName("u");
  EXPECT_EQ(u.GetDataType(), vtInt64);
  u.SetText("4294967295");  // as the parameter editor sets it
  EXPECT_EQ(u.GetAsLargeInt(), 4'294'967'295);
  Proc.ExecProc();
  EXPECT_EQ(Database.Value("select u from kept").ToInt64(), 4'294'967'295);

  vcl::TMemoryStream stream;
  Proc.GetParams().WriteBinaryData(stream);
  TVeluneParams loaded;
  // Writing leaves the stream at its end, so it must be rewound before it is read.
  stream.SetPosition(0);
  loaded.ReadBinaryData(stream);
  EXPECT_EQ(loaded.ParamByName("u").GetAsLargeInt(), 4'294'967'295);
}

TEST_F(StoredProc, AnOutputArrivesWholeOrTheCallRaises) {
  // The two outputs differ only in the suffix after 48 shared characters. Names cut at thirty
  // bytes would be mixed up, and the outputs have different types.
  const std::string name = "an_output_whose_name_is_longer_than_thirty_bytes";
  Create("procedure", "grow",
         vcl::Format("(in part long varchar, out %s_1 long varchar, out %s_2 integer)", {name, name}),
         vcl::Format("set %s_1 = part || part; set %s_2 = length(part);", {name, name}));
  Proc.Prepare();
  // The output is twice the input: 16,383 gives 32,766 bytes and 16,384 gives 32,768. Up to the
  // first the call must succeed; above it an error is accepted, but a shortened text is not. The
  // final 4 shows that the procedure still works afterwards.
  for (const int size : {3, 16'383, 16'384, 100'000, 4}) {
    SCOPED_TRACE(size);
    Proc.ParamByName("part").SetAsMemo(std::string(size, 'x'));
    try {
      Proc.ExecProc();
    } catch (const EVeluneDatasetError&) {
      EXPECT_GT(size, 16'383);
      continue;
    }
    EXPECT_EQ(Proc.ParamByName(name + "_1").GetAsString().size(), 2 * size);
    EXPECT_EQ(Proc.ParamByName(name + "_2").GetAsInteger(), size);
  }
}

TEST_F(StoredProc, WalksTwoResultSets) {
  CreateReport();
  Proc.Open();
  EXPECT_THAT(Rows(), ElementsAre("a=5", "a=6"));
  EXPECT_RAISES(Proc.Refresh(), vcl::EDatabaseError, "Cannot perform this operation on a Stored Procedure");
  // Neither this reset nor the Resume after it may run the procedure again, as the count of 1 at
  // the end proves.
  Proc.PSReset();
  Proc.Resume();
  EXPECT_THAT(Rows(), ElementsAre("b=x", "c=y"));
  // No third set exists, so this Resume ends the procedure and leaves it closed and unprepared.
  // One more raises.
  Proc.Resume();
  EXPECT_FALSE(Proc.GetActive() || Proc.GetPrepared());
  EXPECT_RAISES(Proc.Resume(), vcl::EDatabaseError, "The Stored Procedure has completed");
  EXPECT_EQ(Runs(), 1);
}

TEST_F(StoredProc, ACommitThatFailsAsTheResultClosesRaisesFromClose) {
  Database.CreateOrphanInsert();
  Create("procedure", "orphan", "()", "insert into children values (4, 96); select 4 as id;");
  Proc.Open();
  EXPECT_EQ(Proc.FieldByName("id").GetAsInteger(), 4);
  // The insert breaks a foreign key, yet Open succeeds and the row can be read; the error appears
  // at the close. The dataset must end up inactive all the same, and no row may remain.
  EXPECT_RAISES(Proc.Close(), EVeluneDatasetError, "FOREIGN KEY");
  EXPECT_FALSE(Proc.GetActive());
  EXPECT_EQ(Database.Value("select count(*) from children"), vcl::Variant(0));
}

TEST_F(StoredProc, AnOpenDoesNotBringBackTheOutputsOfAnEarlierCall) {
  CreateReport("(inout n integer)");
  // This call runs with n at 5 and returns 5. The Open below must send the new 8, and must not put
  // the 5 back into the parameter.
  Proc.ExecProc();
  Proc.ParamByName("n").SetAsInteger(8);
  Proc.Open();
  EXPECT_THAT(Rows(), ElementsAre("a=8", "a=9"));
  EXPECT_EQ(Proc.ParamByName("n").GetAsInteger(), 8);
}

TEST_F(StoredProc, AFailedResumeIsNoNormalEnd) {
  CreateReport();
  Proc.Open();
  Spy.Fail("dbpp_resume");
  // The client's own message must come through, not the one about a completed procedure. Opening
  // again then starts from the first result set.
  EXPECT_RAISES(Proc.Resume(), EVeluneDatasetError, Spy.kMessage);
  Proc.Open();
  EXPECT_THAT(Rows(), ElementsAre("a=5", "a=6"));
}

TEST_F(StoredProc, DescribesLateWhenOutComesBeforeResult) {
  CreateReport("(inout n integer) result(a integer)");
  EXPECT_TRUE(Proc.SPNeedsLateDescribe());
  EXPECT_EQ(Proc.GetParamCount(), 1) << "a result column is no parameter";
  Proc.Open();
  EXPECT_THAT(Rows(), ElementsAre("a=5", "a=6"));
  Proc.Close();

  Create("procedure", "capitals", "(OUT n integer) result(amount_out integer)", "select 1;");
  // The expected answer is no, although out occurs in the column name amount_out: there it stands
  // after result, and the parameter's own OUT is in capitals.
  EXPECT_FALSE(Proc.SPNeedsLateDescribe());
}

TEST_F(StoredProc, RefusesWhatItCannotCall) {
  EXPECT_RAISES(Proc.ExecProc(), vcl::EDatabaseError, "Empty or missing Stored Procedure name");
  Proc.SetStoredProcName("missing");
  EXPECT_RAISES(Proc.ExecProc(), EVeluneDatasetError, "missing");

  TVeluneParam& first = Proc.GetParams().CreateParam("first");
  // The hand-made parameter is checked before the server is asked for the procedure, so the error
  // names the parameter and no longer the missing procedure.
  EXPECT_RAISES(Proc.ExecProc(), vcl::EDatabaseError, "No parameter type for parameter 'first'");
  first.SetParamType(vptResult);
  Proc.GetParams().CreateParam("second").SetParamType(vptResult);
  EXPECT_RAISES(Proc.Open(), vcl::EDatabaseError, "Too many Stored Function result parameters");
  // None of the refused calls may leave Proc registered with the session as an open dataset.
  EXPECT_EQ(Session.GetDataSetCount(), 0);

  CreateReport();
  Proc.Open();
  EXPECT_RAISES(Proc.SetStoredProcName("other"), vcl::EDatabaseError, "open dataset");
  EXPECT_RAISES(Proc.ExecProc(), vcl::EDatabaseError, "open dataset");
}

TEST_F(StoredProc, EveryFailedRequestEndsInTheResultOrAnError) {
  Database.MakeLoginCheap();
  Create("procedure", "pair", "(out a integer, out b integer)", "set a = 1; set b = 2;");
  Create("procedure", "late", "(out n integer) result(a integer)", "select 7 as a;");
  // Covers both ways to call: ExecProc with outputs, then Open with a result set. The expectations
  // inside also hold when a failure is injected, so a run must either raise or give the right
  // values.
  const auto run = [&] {
    Proc.SetStoredProcName("pair");
    Proc.ExecProc();
    EXPECT_EQ(Proc.ParamByName("b").GetAsInteger(), 2);
    Proc.SetStoredProcName("late");
    Proc.Open();
    EXPECT_THAT(Rows(), ElementsAre("a=7"));
  };
  for (const int code : {Spy.kError, -308}) {
    bool untouched = false;
    // Fails request 1, then 2, and so on, one per pass. If a run made 12 requests, pass 13 would
    // find nothing to fail and end the loop.
    for (int request = 1; !untouched; ++request) {
      SCOPED_TRACE(vcl::Format("code %d, request %d", {code, request}));
      Spy.FailRequest(request, code);
      try {
        run();
      } catch (const vcl::Exception&) {
      }
      // Disarming tells whether the failure was never used, and must come before the second run,
      // which has to succeed with no failure pending.
      untouched = Spy.Disarm();
      Proc.Close();
      Proc.SetStoredProcName("");
      run();
      Proc.Close();
    }
  }
}

}  // namespace
}  // namespace kestrune
