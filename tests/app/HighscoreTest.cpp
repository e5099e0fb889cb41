// The online highscore client: reply parsers, query building and the URL split, then whole
// requests against a loopback HTTP server on 127.0.0.1 while the application keeps
// stepping: a success, refused connections and empty replies (30 tries each), a slow
// server given up after 30 s of frame time, quitting during a wait, and requests refused
// while one runs. Every server here serves a bounded number of connections.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/GameRMS.h"
#include "engine/app/HighscoreServer.h"
#include "engine/app/HttpClient.h"
#include "engine/app/WebRequest.h"
#include "engine/core/Timer.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/LogCapture.h"
#include "tests/support/HangGuard.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnv.h"

namespace {

using web::HighscoreServer;
using web::HttpClient;
using web::ScoreRow;
using web::TotalScoreRow;
using web::WebRequest;

// --- Replies ---

TEST(HighscoreReplyTest, ScoreRowsFillInWireOrderAndTheRestAreCleared) {
  struct Case {
    const char* reply;
    std::vector<ScoreRow> want;  // of 5 rows
  };
  const ScoreRow empty;
  // Fields are taken three at a time as name, location and score. The score is read like a C
  // number, so " 12abc" gives 12 and a missing score gives 0. An empty reply leaves all five rows
  // cleared.
  const Case cases[] = {
      {"Ann@oslo@100@Bo@rome@90", {{"Ann", "oslo", 100}, {"Bo", "rome", 90}, empty, empty, empty}},
      // An empty field shifts the ones after it.
      {"Anna@@5000", {{"Anna", "5000", 0}, empty, empty, empty, empty}},
      {"@@Ann@oslo@7@@", {{"Ann", "oslo", 7}, empty, empty, empty, empty}},
      {"Ann@oslo", {{"Ann", "oslo", 0}, empty, empty, empty, empty}},
      {"Ann@oslo@ 12abc", {{"Ann", "oslo", 12}, empty, empty, empty, empty}},
      {"", {empty, empty, empty, empty, empty}},
  };
  for (const Case& c : cases) {
    // Every row starts as {"old","old",1}, so any row the parser skipped would still read "old".
    // The empty rows expected above therefore show that each of the five rows is reset.
    std::vector<ScoreRow> rows(5, ScoreRow{"old", "old", 1});
    HighscoreServer::ParseScore(rows.data(), 5, c.reply);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(rows[i].name, c.want[i].name) << c.reply << " row " << i;
      EXPECT_EQ(rows[i].location, c.want[i].location) << c.reply << " row " << i;
      EXPECT_EQ(rows[i].score, c.want[i].score) << c.reply << " row " << i;
    }
  }

  // Rows beyond the count are never touched; fields beyond them are ignored.
  std::vector<ScoreRow> rows(3, ScoreRow{"old", "old", 1});
  // With a count of 2, only the first two triples are read. The third triple "e@f@3" is ignored
  // and rows[2] keeps its old name.
  HighscoreServer::ParseScore(rows.data(), 2, "a@b@1@c@d@2@e@f@3");
  EXPECT_EQ(rows[1].name, "c");
  EXPECT_EQ(rows[2].name, "old");
}

TEST(HighscoreReplyTest, TotalScoreRowsStartWithThePosition) {
  std::vector<TotalScoreRow> rows(10, TotalScoreRow{"old", "old", 1, 1});
  // Fields come in groups of four: position, name, location, score. The last group "3@Cy" is
  // short, so row 2 gets position 3 and name Cy with an empty location and score 0. Rows 3 to 9
  // are cleared because no group reaches them.
  HighscoreServer::ParseTotalScore("1@Ann@oslo@500@2@Bo@rome@400@3@Cy", 10, rows.data());
  EXPECT_EQ(rows[0].position, 1);
  EXPECT_EQ(rows[0].name, "Ann");
  EXPECT_EQ(rows[0].location, "oslo");
  EXPECT_EQ(rows[0].score, 500);
  EXPECT_EQ(rows[1].position, 2);
  EXPECT_EQ(rows[1].score, 400);
  EXPECT_EQ(rows[2].position, 3);
  EXPECT_EQ(rows[2].name, "Cy");
  EXPECT_EQ(rows[2].location, "");
  EXPECT_EQ(rows[2].score, 0);
  for (size_t i = 3; i < 10; ++i) {
    EXPECT_EQ(rows[i].name, "") << i;
    EXPECT_EQ(rows[i].position, 0) << i;
  }
}

TEST(HighscoreReplyTest, NumbersReadAsAtoiReadsThem) {
  struct Case {
    const char* text;
    int32_t want;
  };
  // Leading whitespace is skipped and one optional sign is read, then digits until the first
  // non-digit. "- 5" gives 0 because a space follows the sign. Values beyond the int32 range clamp
  // to INT32_MAX or INT32_MIN.
  for (const Case& c : {Case{"4711", 4711}, Case{"  42", 42}, Case{"\t\n-7x", -7}, Case{"+3", 3}, Case{"abc12", 0},
                        Case{"", 0}, Case{"- 5", 0}, Case{"99999999999", INT32_MAX},
                        Case{"-99999999999", INT32_MIN}, Case{"-2147483648", INT32_MIN}}) {
    EXPECT_EQ(HighscoreServer::ParseInt(c.text), c.want) << c.text;
  }
}

TEST(HighscoreReplyTest, TheErrorMarkerCountsAnywhere) {
  // The marker must appear exactly, with both double at signs and a capital E. It may sit anywhere
  // in the reply, so text before or after it still counts.
  for (const char* reply : {"@@Error@@", "12@@Error@@x", "Ann@oslo@@@Error@@@"}) {
    EXPECT_TRUE(HighscoreServer::IsError(reply)) << reply;
  }
  for (const char* reply : {"", "@@error@@", "@Error@", "Ann@oslo@5"}) {
    EXPECT_FALSE(HighscoreServer::IsError(reply)) << reply;
  }
}

// --- Queries and URLs ---

TEST(HighscoreQueryTest, ValuesArePercentEncodedSoTheyCannotAddParameters) {
  // A request with no parameters returns the base URL unchanged, with no '?' appended.
  EXPECT_EQ(WebRequest::BuildQuery("http://h/DORuvide.rod", {}), "http://h/DORuvide.rod");
  EXPECT_EQ(WebRequest::BuildQuery("http://h/s", {{"Action", "create_user"}, {"PID", "0"}}),
            "http://h/s?Action=create_user&PID=0");
  struct Case {
    const char* value;
    const char* encoded;
  };
  // Letters, digits and "-_.~" pass through. Every other byte becomes %XX in uppercase hex,
  // including '&', '=', '?' and each byte of a UTF-8 character. So "Ann&Score=999" stays one Name
  // value instead of starting a Score parameter.
  for (const Case& c : {Case{"Bo & Co", "Bo%20%26%20Co"}, Case{"a=b", "a%3Db"}, Case{"x?y", "x%3Fy"},
                        Case{"me@home", "me%40home"}, Case{"100%", "100%25"}, Case{"Ann&Score=999", "Ann%26Score%3D999"},
                        Case{"plain-name_1.0~", "plain-name_1.0~"}, Case{"Zo\xC3\xAB", "Zo%C3%AB"},
                        Case{"a+b#c/d", "a%2Bb%23c%2Fd"}}) {
    EXPECT_EQ(WebRequest::BuildQuery("u", {{"Name", c.value}}), std::string("u?Name=") + c.encoded) << c.value;
  }
}

TEST(HighscoreQueryTest, ParametersKeepTheirOrderAndFormats) {
  WebRequest request;
  request.AddParam("S", std::string("text"));
  request.AddParam("I", -12);
  request.AddParam("F", 1.5f);
  // Parameters keep their insertion order. An int is written in plain decimal and a float with six
  // decimals, so 1.5f becomes "1.500000".
  const std::vector<std::pair<std::string, std::string>> want = {{"S", "text"}, {"I", "-12"}, {"F", "1.500000"}};
  EXPECT_EQ(request.GetParams(), want);
  request.ClearParams();
  EXPECT_TRUE(request.GetParams().empty());
}

TEST(HighscoreQueryTest, UrlsSplitIntoSchemeHostPortPathAndQuery) {
  struct Case {
    const char* url;
    bool ok;
    const char* scheme;
    const char* host;
    int32_t port;
    const char* path;
    const char* query;
    const char* target;
  };
  // A missing port defaults to 80, and a missing path or a bare "?query" gets "/". A URL without a
  // scheme parses with the scheme "HTTP". A bracketed IPv6 host keeps its brackets. An empty host,
  // port 0, a port above 65535 or a non-numeric port fails the parse.
  const Case cases[] = {
      {"http://scores.example/DORuvide.rod", true, "http", "scores.example", 80, "/DORuvide.rod", "", "/DORuvide.rod"},
      {"http://h/a/b?x=1&y=2", true, "http", "h", 80, "/a/b", "x=1&y=2", "/a/b?x=1&y=2"},
      {"127.0.0.1:8080/s.rod?q", true, "HTTP", "127.0.0.1", 8080, "/s.rod", "q", "/s.rod?q"},
      {"http://host", true, "http", "host", 80, "/", "", "/"},
      {"http://host?x=1", true, "http", "host", 80, "/", "x=1", "/?x=1"},
      {"http://[::1]:81/x", true, "http", "[::1]", 81, "/x", "", "/x"},
      {"", false, "", "", 0, "", "", ""},
      {"http:///x", false, "", "", 0, "", "", ""},
      {"http://:80/x", false, "", "", 0, "", "", ""},
      {"http://h:0/x", false, "", "", 0, "", "", ""},
      {"http://h:65536/x", false, "", "", 0, "", "", ""},
      {"http://h:8o/x", false, "", "", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    web::Url url;
    // The result flag is asserted for every URL. Fields are compared only when the parse
    // succeeded.
    ASSERT_EQ(HttpClient::ParseUrl(c.url, url), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(url.scheme, c.scheme) << c.url;
    EXPECT_EQ(url.host, c.host) << c.url;
    EXPECT_EQ(url.port, c.port) << c.url;
    EXPECT_EQ(url.path, c.path) << c.url;
    EXPECT_EQ(url.query, c.query) << c.url;
    // The target joins path and query with '?' only when the query is non-empty. For example, "/"
    // and "x=1" give "/?x=1", and "/DORuvide.rod" with no query stays as it is.
    EXPECT_EQ(HttpClient::BuildTarget(url), c.target) << c.url;
  }
}

// --- Requests against a loopback server ---

LoopbackServer::Reply Ok(const std::string& body) { return {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body}; }

// The request line's target ("/DORuvide.rod?Action=...").
std::string TargetOf(const std::string& head) {
  // The target is the text between the first and second spaces of the request line. For example,
  // "GET /s?a=1 HTTP/1.0" gives "/s?a=1".
  const size_t start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

// Overrides send every request to the loopback port. They record each error before the base
// handler logs it, and keep the user id in memory. The fixed PID 0, highscore 777 and play time
// 12.25 reappear in the queries, for example as "Highscore=777&PTime=12.250000".
class TestServer : public HighscoreServer {
 public:
  explicit TestServer(uint16_t port) : url("http://127.0.0.1:" + std::to_string(port) + "/DORuvide.rod") {}
  void OnError(const std::string& reply) override {
    errors.push_back(reply);
    HighscoreServer::OnError(reply);
  }
  std::string GetScriptUrl() override { return url; }
  void SetUserID(int32_t id) override { userId = id; }
  int32_t GetUserID() override { return userId; }
  int32_t GetPID() override { return 0; }
  int32_t GetHighscore() override { return 777; }
  double GetPlayTime() override { return 12.25; }

  std::string url;
  int32_t userId = 0;
  std::vector<std::string> errors;
};

// An application whose frames can run test code (onFrame) while a request waits.
using WaitingApp = apptest::TestApp;

class HighscoreTest : public apptest::AppFixture {
 protected:
  void TearDown() override {
    // This undoes the registration made in MakeWaitingApp before the fixture's own tear-down runs.
    SetApplication(nullptr);
    AppFixture::TearDown();
  }

  // The application with a profile store whose current profile is Anna of Oslo.
  WaitingApp& MakeWaitingApp() {
    const std::string folder = testenv::MakeTempDir("hs");
    auto app = std::make_unique<WaitingApp>(className_, folder);
    WaitingApp& waiting = *app;
    // The fixture takes ownership here. The returned reference stays usable for as long as app_
    // holds the application.
    app_ = std::move(app);
    EXPECT_TRUE(app_->CreateAppWindow(className_, 800, 600));
    DrainMessages();
    EXPECT_FALSE(app_->paused);
    // The profile store lives in the test's temporary folder. WithoutAProfileStoreNoUserIsCreated
    // deletes it itself and sets the pointer to null.
    app_->rms = new GameRMS(folder + "/kx_test.rms");
    app_->rms->Load();
    app_->rms->AddProfile("Anna", "", "oslo");
    SetApplication(app_.get());
    // Sleeps made while the window was created are cleared, so SleepsOf counts only the pauses
    // made by the test's requests.
    sleeper_->Clear();
    return waiting;
  }

  size_t SleepsOf(uint32_t milliseconds) const {
    size_t count = 0;
    // The comparison adds 1 for each recorded sleep of exactly this length and 0 for any other.
    for (uint32_t each : sleeper_->Calls()) count += each == milliseconds;
    return count;
  }

  // Waits (in real time, for at most a hang guard) until every given-up worker has ended.
  static bool WorkersEnd() {
    // The deadline grows with the hang-guard scale. The count of abandoned workers is polled every
    // 5 ms, and false is returned if any worker remains after the deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20 * testenv::kHangGuardScale);
    while (WebRequest::Instance().AbandonedWorkers() != 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(HighscoreTest, AScoreIsSentAfterTheUserIsCreatedAndItsReplyIsRead) {
  WaitingApp& app = MakeWaitingApp();
  app.rms->AddProfile("Bo & Co=1?x@y z", "", "oslo/n");
  // The server serves three connections, matched by action: create_user, add_score and
  // get_total_score. Any other request gets the total-score reply.
  LoopbackServer server(
      [](const std::string& head) {
        if (head.find("Action=create_user") != std::string::npos) return Ok("4711");
        if (head.find("Action=add_score") != std::string::npos) return Ok("Ann@oslo@900@Bo@rome@800");
        return Ok("1@Ann@oslo@5000");
      },
      3);
  ASSERT_TRUE(server.Ok());
  TestServer scores(server.Port());

  std::vector<ScoreRow> rows(5, ScoreRow{"old", "old", 1});
  // userId starts at 0, so AddScore first creates the user, and 4711 reaches userId through
  // SetUserID. The reply holds two triples, so rows 2 to 4 are cleared.
  ASSERT_TRUE(scores.AddScore(12, 345, rows.data(), 5));
  EXPECT_EQ(scores.userId, 4711);
  EXPECT_EQ(rows[0].name, "Ann");
  EXPECT_EQ(rows[1].score, 800);
  EXPECT_EQ(rows[2].name, "");
  std::vector<TotalScoreRow> totals(10);
  // This call reuses the stored id 4711 and sends TimeFrame=1, making the third connection.
  ASSERT_TRUE(scores.GetTotalScore(totals.data(), 10, 1));
  EXPECT_EQ(totals[0].score, 5000);
  EXPECT_TRUE(scores.errors.empty());

  const std::vector<std::string> heads = server.Heads();
  ASSERT_EQ(heads.size(), 3u);
  // The awkward name arrives as one parameter, whole.
  EXPECT_EQ(TargetOf(heads[0]),
            "/DORuvide.rod?Action=create_user&Name=Bo%20%26%20Co%3D1%3Fx%40y%20z&Location=oslo%2Fn&PID=0");
  // The add_score query carries the new profile's name and location, the created UserID, the level
  // and score given, and the values from the overrides.
  EXPECT_EQ(TargetOf(heads[1]),
            "/DORuvide.rod?Action=add_score&Name=Bo%20%26%20Co%3D1%3Fx%40y%20z&Location=oslo%2Fn&UserID=4711"
            "&LevelID=12&Score=345&Highscore=777&PTime=12.250000");
  EXPECT_EQ(TargetOf(heads[2]), "/DORuvide.rod?Action=get_total_score&UserID=4711&TimeFrame=1");
  // Each request is a GET written as HTTP/1.0, with the User-Agent and Accept headers checked
  // below.
  EXPECT_EQ(heads[0].rfind("GET ", 0), 0u);
  EXPECT_NE(heads[0].find(" HTTP/1.0\r\n"), std::string::npos);
  EXPECT_NE(heads[0].find("User-Agent: VARNOK\r\n"), std::string::npos);
  EXPECT_NE(heads[0].find("Accept: */*\r\n"), std::string::npos);
}

TEST_F(HighscoreTest, AUserReplyThatIsNoNumberGivesNoId) {
  MakeWaitingApp();
  LoopbackServer server([](const std::string&) { return Ok("Welcome 12"); }, 1);
  TestServer scores(server.Port());
  // ParseInt reads 0 from "Welcome 12" because its first character is not a digit, and 0 is
  // returned as the result of CreateUser.
  EXPECT_EQ(scores.CreateUser("Anna", "oslo"), 0);
  EXPECT_EQ(scores.userId, 0);
  EXPECT_EQ(server.Heads().size(), 1u);
}

TEST_F(HighscoreTest, TheErrorMarkerInAReplyFailsTheOperationAndIsLogged) {
  MakeWaitingApp();
  // There are exactly two connections, one for CreateUser and one for AddScore. userId is set to 5
  // before AddScore, so it creates no user first.
  LoopbackServer server([](const std::string&) { return Ok("12@@Error@@ no such level"); }, 2);
  TestServer scores(server.Port());
  LogCapture log;
  EXPECT_EQ(scores.CreateUser("Anna", "oslo"), 0);
  scores.userId = 5;
  std::vector<ScoreRow> rows(5, ScoreRow{"old", "old", 1});
  EXPECT_FALSE(scores.AddScore(1, 2, rows.data(), 5));
  EXPECT_EQ(rows[0].name, "old");
  // Each failed operation hands the whole reply to OnError once. The base handler logs that reply
  // at error level.
  EXPECT_EQ(scores.errors, (std::vector<std::string>{"12@@Error@@ no such level", "12@@Error@@ no such level"}));
  EXPECT_EQ(log.Count("12@@Error@@ no such level  [MSG_ERROR]"), 2u) << log.All();
}

// Nothing listens: every try fails at once, 30 tries with 100 ms between them (on the fake
// sleeper), and the request fails rather than answering with nothing. The log says what
// failed, not a bare "@@Error@@".
TEST_F(HighscoreTest, ARefusedConnectionIsTriedThirtyTimesThenFails) {
  MakeWaitingApp();
  // Nothing listens on this port, so each connect fails at once.
  const uint16_t port = LoopbackServer::UnusedPort();
  TestServer scores(port);
  scores.userId = 9;
  std::vector<TotalScoreRow> rows(10);
  LogCapture log;
  EXPECT_FALSE(scores.GetTotalScore(rows.data(), 10, 0));
  // The pauses are counted on the fake sleeper, so the 30 tries cost no real time.
  EXPECT_EQ(SleepsOf(100), 30u);
  ASSERT_EQ(scores.errors.size(), 1u);
  EXPECT_EQ(scores.errors[0].rfind("Score request get_total_score failed: 30 tries brought no reply (the last: 127.0.0.1:" +
                                       std::to_string(port) + " did not answer",
                                   0),
            0u)
      << scores.errors[0];
  EXPECT_EQ(log.Count("Score request get_total_score failed: "), 1u) << log.All();
  EXPECT_FALSE(log.Contains("@@Error@@")) << log.All();

  sleeper_->Clear();
  // CreateUser fails the same way and returns 0 after its own 30 pauses, which the cleared sleeper
  // counts from zero.
  EXPECT_EQ(scores.CreateUser("Anna", "oslo"), 0);
  EXPECT_EQ(SleepsOf(100), 30u);
}

TEST_F(HighscoreTest, EmptyRepliesAreFailedTriesAndThirtyOfThemFail) {
  MakeWaitingApp();
  // The server serves 30 connections, one per try. Heads() confirms that every try reached it.
  LoopbackServer server([](const std::string&) { return Ok(""); }, 30);
  TestServer scores(server.Port());
  scores.userId = 9;
  std::vector<ScoreRow> rows(5);
  EXPECT_FALSE(scores.AddScore(1, 2, rows.data(), 5));
  EXPECT_EQ(server.Heads().size(), 30u);
  EXPECT_EQ(scores.errors,
            std::vector<std::string>{"Score request add_score failed: 30 tries brought no reply (the last: the reply was empty)"});
}

// An error page is no reply of the score script: its text must not turn into score rows.
// Each try that gets one fails, and the line names the status.
TEST_F(HighscoreTest, AReplyWithAnErrorStatusIsAFailedTryAndItsStatusIsLogged) {
  MakeWaitingApp();
  // The body would parse as a score row, so rows[0] keeping "old" shows that an error status never
  // reaches the parser.
  LoopbackServer server(
      [](const std::string&) { return LoopbackServer::Reply{"HTTP/1.0 503 Service Unavailable\r\n\r\nAnn@oslo@900"}; },
      30);
  TestServer scores(server.Port());
  scores.userId = 9;
  std::vector<ScoreRow> rows(5, ScoreRow{"old", "old", 1});
  LogCapture log;
  EXPECT_FALSE(scores.AddScore(1, 2, rows.data(), 5));
  EXPECT_EQ(server.Heads().size(), 30u);
  EXPECT_EQ(rows[0].name, "old");
  EXPECT_EQ(log.Count("Score request add_score failed: 30 tries brought no reply (the last: the server answered with "
                      "status 503)  [MSG_ERROR]"),
            1u)
      << log.All();
}

// The server takes the request and never finishes its answer: it sends a byte every
// 100 ms (header lines without end for hours), so that the worker's own wait (5 s without
// a byte) never ends it, however long the frames take in real time. The frames advance the
// fake clock by 100 ms each, so 30 s of frame time pass in about 300 frames; then the
// request is given up, its worker is stopped, and the next request is not disturbed by it.
TEST_F(HighscoreTest, ASlowServerIsGivenUpAfterThirtySecondsOfFrameTime) {
  WaitingApp& app = MakeWaitingApp();
  // Each frame moves the fake clock by 100 ms, so 30 s of frame time take about 300 frames. The
  // bounds of 300 to 400 frames allow for the extra 100 ms and frames of setup.
  app.onFrame = [this] { clock_->AdvanceMilliseconds(100); };
  LoopbackServer slow(
      [](const std::string&) {
        std::string lines = "HTTP/1.0 200 OK\r\n";
        for (int i = 0; i < 20000; ++i) lines += "X:1\r\n";
        return LoopbackServer::Reply{lines, true, 100};
      },
      1);
  TestServer scores(slow.Port());
  scores.userId = 9;
  std::vector<TotalScoreRow> rows(10, TotalScoreRow{"old", "old", 1, 1});
  EXPECT_FALSE(scores.GetTotalScore(rows.data(), 10, 2));
  EXPECT_EQ(scores.errors, std::vector<std::string>{"Score request get_total_score failed: no answer after 30 seconds of "
                                                    "frame time and 100 ms more; the request is given up"});
  EXPECT_EQ(rows[0].name, "old");
  EXPECT_GE(app.frames, 300);
  EXPECT_LT(app.frames, 400);
  // After giving up, no request counts as running. WorkersEnd then waits in real time for the
  // abandoned worker to stop, so that it cannot disturb the next request.
  EXPECT_FALSE(WebRequest::Instance().IsRunning());
  EXPECT_TRUE(WorkersEnd());

  LoopbackServer next([](const std::string&) { return Ok("1@Bo@rome@42"); }, 1);
  // The same TestServer is reused and only its URL changes. A temporary TestServer builds the URL
  // for the new port.
  scores.url = TestServer(next.Port()).url;
  ASSERT_TRUE(scores.GetTotalScore(rows.data(), 10, 2));
  EXPECT_EQ(rows[0].name, "Bo");
  EXPECT_EQ(rows[0].score, 42);
}

TEST_F(HighscoreTest, QuittingEndsTheWait) {
  WaitingApp& app = MakeWaitingApp();
  // The application closes itself on frame 5. A limit of six frames shows that the wait ends
  // within one frame of the quit.
  app.closeOnFrame = 5;
  // The gate is never opened, so the reply never comes and only the quit can end the wait.
  ReplyGate never;  // the answer never comes, however many frames the quit takes to arrive
  LoopbackServer silent(
      [never](const std::string&) {
        LoopbackServer::Reply reply = Ok("4711");
        reply.gate = never;
        return reply;
      },
      1);
  TestServer scores(silent.Port());
  EXPECT_EQ(scores.CreateUser("Anna", "oslo"), 0);
  EXPECT_TRUE(app.quitting);
  EXPECT_LE(app.frames, 6);
  EXPECT_EQ(scores.errors,
            std::vector<std::string>{"Score request create_user failed: the game is quitting; the request is given up"});
  EXPECT_TRUE(WorkersEnd());
}

TEST_F(HighscoreTest, RequestsMadeWhileOneWaitsAreRefusedAtOnce) {
  WaitingApp& app = MakeWaitingApp();
  // The reply waits until the frame has made its requests.
  ReplyGate made;
  LoopbackServer server(
      [made](const std::string&) {
        LoopbackServer::Reply reply = Ok("4711");
        reply.gate = made;
        return reply;
      },
      1);
  TestServer scores(server.Port());
  TestServer other(server.Port());
  other.userId = 3;
  std::vector<std::string> nested;
  // This runs once, on the first frame while scores.CreateUser waits; the check on nested keeps
  // later frames from repeating it. std::to_string of the bool from IsRunning gives "1". Each
  // nested call is refused, and Send returns "@@Error@@". Opening the gate then lets the first
  // reply arrive.
  app.onFrame = [&] {
    if (!nested.empty()) return;
    ScoreRow row;
    TotalScoreRow total;
    nested.push_back("running " + std::to_string(WebRequest::Instance().IsRunning()));
    nested.push_back("create " + std::to_string(other.CreateUser("X", "Y")));
    nested.push_back("add " + std::to_string(other.AddScore(1, 1, &row, 1)));
    nested.push_back("total " + std::to_string(other.GetTotalScore(&total, 1, 0)));
    nested.push_back("send " + WebRequest::Instance().Send());
    made.Open();
  };
  EXPECT_EQ(scores.CreateUser("Anna", "oslo"), 4711);
  EXPECT_EQ(nested, (std::vector<std::string>{"running 1", "create 0", "add 0", "total 0", "send @@Error@@"}));
  // Only one request reached the server, and other.errors stays empty. So the refused calls
  // neither connected nor reported through OnError.
  EXPECT_EQ(server.Heads().size(), 1u);
  EXPECT_TRUE(other.errors.empty());
}

TEST_F(HighscoreTest, WithoutAProfileStoreNoUserIsCreated) {
  WaitingApp& app = MakeWaitingApp();
  // With no profile store there is no name to register, so ObtainUserID returns 0. AddScore then
  // fails without a request, which the empty sleeper shows.
  delete app.rms;
  app.rms = nullptr;
  TestServer scores(LoopbackServer::UnusedPort());
  ScoreRow row;
  EXPECT_EQ(scores.ObtainUserID(), 0);
  EXPECT_FALSE(scores.AddScore(1, 1, &row, 1));
  EXPECT_TRUE(sleeper_->Calls().empty());  // no request was made
}

}  // namespace
