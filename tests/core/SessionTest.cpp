#include "platform/rtl/FormFile.h"
#include "tests/core/ListLayer.h"
#include "tests/support/Testing.h"

namespace test {
namespace {

namespace fs = std::filesystem;

struct CoreSession : testing::Test {
  CoreSession() {
    const auto note = [this](const char* name) {
      return [=, this](vcl::TObject*) { session->Call(name, false); };
    };
    session->BeforeConnect = note("BeforeConnect");
    session->AfterConnect = note("AfterConnect");
    session->BeforeDisconnect = note("BeforeDisconnect");
    session->AfterDisconnect = note("AfterDisconnect");
  }

  void Connect() {
    session->Open();
    session->TakeCalls();
  }

  std::unique_ptr<TListSession> session = std::make_unique<TListSession>();
};

TEST_F(CoreSession, ConnectsAndDisconnectsOnceAndKeepsTheLibrary) {
  session->Open();
  session->Open();
  EXPECT_EQ(session->TakeCalls(), "BeforeConnect bind init connect AfterConnect");
  EXPECT_EQ(session->GetLibraryVersion(), "1");
  session->Close();
  session->Close();
  session->Open();
  EXPECT_EQ(session->TakeCalls(),
            "BeforeDisconnect disconnect AfterDisconnect BeforeConnect connect AfterConnect");
}

TEST_F(CoreSession, OnlyLetsGoOfAnAdoptedConnection) {
  int foreign = 0;
  session->SetHandle(&foreign);
  EXPECT_EQ(session->GetHandle(), &foreign);
  session->Close();
  EXPECT_EQ(session->TakeCalls(),
            "bind init BeforeConnect adopt AfterConnect BeforeDisconnect AfterDisconnect");
}

TEST_F(CoreSession, ALibraryThatFailsToStartIsLoadedAfreshNextTime) {
  for (const char* step : {"bind", "init"}) {
    session->Failing = step;
    EXPECT_RAISES(session->Open(), EListLayerError, step);
    EXPECT_FALSE(session->GetLibraryHandle());
  }
  session->Failing.clear();
  session->TakeCalls();
  session->Open();
  EXPECT_EQ(session->TakeCalls(), "BeforeConnect bind init connect AfterConnect");
}

TEST_F(CoreSession, LoadsFromItsFolderAndRestoresTheCurrentDirectory) {
  fs::create_directory("own");
  fs::copy(KESTRUNE_LIB_DIR "/empty_client.dll", "own/only_here.dll");
  session->SetLibraryFile("only_here.dll");
  EXPECT_RAISES(session->Open(), EVeluneException,
                "Could not load the Database Interface library (only_here.dll,");
  session->SetLibraryPath("missing");
  EXPECT_RAISES(session->Open(), EVeluneException, "Could not find database library path (missing/,No such");
  EXPECT_THAT(session->GetLastError(), testing::StartsWith("Could not find"));

  session->SetLibraryPath(" own ");
  session->Open();
  EXPECT_EQ(session->GetLibraryLocation(), "own/");
  EXPECT_EQ(fs::current_path(), Folder());
}

TEST_F(CoreSession, ChangesItsLibraryOnlyWhileDisconnected) {
  Connect();
  session->SetLibraryFile("empty_client.dll");
  EXPECT_RAISES(session->SetLibraryFile(""), EVeluneException, "while connected to a database");
  session->Close();
  session->TakeCalls();
  session->SetLibraryFile("");
  EXPECT_EQ(session->TakeCalls(), "fini");
  EXPECT_RAISES(session->Open(), EVeluneException, "Could not load");
}

TEST_F(CoreSession, DisconnectsAfterItsLastUserUnlessKept) {
  vcl::TComponent user;
  session->OpenSession(&user);
  session->OpenSession(nullptr);
  session->SetKeepConnection(false);
  EXPECT_EQ(session->GetDataSet(0), &user);
  session->CloseSession(&user);
  EXPECT_EQ(session->GetDataSetCount(), 0);
  EXPECT_TRUE(session->GetConnected());
  session->CloseSession(nullptr);
  EXPECT_FALSE(session->GetConnected());

  session->SetKeepConnection(true);
  session->OpenSession(nullptr);
  session->CloseSession(nullptr);
  EXPECT_TRUE(session->GetConnected());
  session->SetKeepConnection(false);
  EXPECT_FALSE(session->GetConnected());
}

TEST_F(CoreSession, ClosesOnceThoughClosingItsStatementsClosesItAgainAndFreesOthers) {
  TListSQL first(*session);
  auto second = std::make_unique<TListSQL>(*session);
  TListSQL third(*session);
  session->SetKeepConnection(false);
  session->OpenSession(nullptr);
  for (TListSQL* sql : {&first, second.get(), &third}) sql->OpenRead("q");
  first.AfterClose = [&](vcl::TObject*) {
    second.reset();
    first.SetSession(nullptr);
    session->CloseSession(nullptr);
  };
  session->TakeCalls();

  session->Close();
  EXPECT_EQ(session->TakeCalls(),
            "close close drop drop close drop BeforeDisconnect disconnect AfterDisconnect");
}

TEST_F(CoreSession, LeavesNothingPreparedThatADisconnectHandlerRan) {
  TListSQL sql(*session);
  Connect();
  session->BeforeDisconnect = [&](vcl::TObject*) { sql.Execute("last words"); };
  session->Close();
  EXPECT_FALSE(sql.GetIsPreparedExecute());
}

TEST_F(CoreSession, ReleasesItsStatementsWhenItGoesEvenIfAHandlerObjects) {
  TListSQL sql(*session);
  Connect();
  sql.OpenRead("q");
  sql.BeforeClose = [](vcl::TObject*) { throw vcl::EAbort(); };
  session.reset();
  EXPECT_FALSE(sql.GetIsPreparedOpen());
  EXPECT_RAISES(sql.OpenRead("q"), EVeluneException, "The session property is not linked to a session");
}

TEST_F(CoreSession, RunsOneTransactionAtATime) {
  Connect();
  session->StartTransaction();
  EXPECT_RAISES(session->StartTransaction(), EVeluneException, "A user transaction is already in progress");
  session->Rollback();
  EXPECT_EQ(session->TakeCalls(), "commit rollback");

  session->StartTransaction();
  session->Failing = "commit";
  session->SetWantExceptions(true);
  EXPECT_THROW(session->Commit(), EListLayerError);
  EXPECT_TRUE(session->GetInTransaction());
  session->SetWantExceptions(false);
  session->Commit();
  EXPECT_FALSE(session->GetInTransaction());
  EXPECT_EQ(session->GetLastErrorCode(), -1);
}

TEST(CoreSessionForm, ConnectsOnLoadingAsAskedAndShowsTheDesignerItsFailure) {
  const auto load = [](const char* more, bool designing, const char* failing) {
    TListSession session;
    session.SetDesigning(designing);
    session.Failing = failing;
    vcl::ReadComponent(vcl::Format("object S: TListSession\n  Connected = True\n  %s\nend\n", {more}),
                       session);
    return session.GetConnected();
  };
  EXPECT_TRUE(load("", false, ""));
  EXPECT_FALSE(load("ConnectOnLoading = False", false, ""));
  EXPECT_TRUE(load("ConnectOnLoading = False", true, ""));
  EXPECT_THROW(load("", false, "connect"), EListLayerError);

  std::string shown;
  vcl::SetApplicationExceptionHandler(
      [&](vcl::TObject*, const std::exception& error) { shown = error.what(); });
  EXPECT_FALSE(load("", true, "connect"));
  vcl::SetApplicationExceptionHandler({});
  EXPECT_EQ(shown, "connect failed");
}

TEST(CoreEntryPoint, AMissingOneRaisesWhenCalled) {
  void (*missing)() = nullptr;
  ZelAssignProcAddress(missing, nullptr, ZelDummyProc);
  EXPECT_RAISES(missing(), EVeluneException, "Function not supported by this version");
}

}  // namespace
}  // namespace test
