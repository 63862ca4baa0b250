// The request framework: the save rule of answers, dispatch and its failures, re-entrant
// requests, batches, and save points as single transactions.
#include "server/framework/MultiPacketRequester.h"

#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>

namespace server_tests {
namespace {

using KorvaneHelper::Json;
using KorvaneHelper::JsonHelper;

// Shows up as a literal 7 in expected texts such as "ios 7 @2", "Duplicated protocol id 7" and the
// traced "m_pid":7, so changing it means changing those strings.
constexpr int32_t kProbe = 7;

// A handler that fetches "A", sets its value, and answers success or error 5.
std::shared_ptr<ProbeProtocol> writer(LocalServer*& serverRef, bool fails, std::vector<std::string>* events = nullptr) {
    // The lambda keeps a reference to the caller's pointer and the raw events pointer, so both
    // variables must outlive the last request. Because the parameter is a LocalServer*&, a
    // TestServer* cannot bind to it, which is why the tests first copy the server into a local
    // named base.
    return std::make_shared<ProbeProtocol>([&serverRef, fails, events](std::shared_ptr<C2S> c2s, LocalProtocol::Callback cb) {
        auto request = std::static_pointer_cast<ProbeRequest>(c2s);
        // getDB marks A as used and the value is set before the outcome is chosen, so an error
        // answer leaves a changed, marked database in memory.
        serverRef->getDB<TestDB>("A")->m_value = request->m_value;
        if (events) events->push_back("process");
        if (fails) return cb(S2C::createError<ProbeAnswer>(5));
        auto answer = std::make_shared<ProbeAnswer>();
        answer->m_value = request->m_value;
        cb(answer);
    });
}

// Reads the shared store's text, not the server's memory, and so shows what saving has put there.
// Text that does not map onto TestDB gives -1, which no test here expects, so such a leftover
// fails the comparison.
int32_t storedValue(const std::string& key) {
    const auto db = JsonHelper::fromJson<TestDB>(engine::PreferenceStore::shared().getString(key));
    return db ? db->m_value : -1;
}

struct SaveRuleCase {
    bool flagged;
    bool success;
    bool debug;
    // Holds exactly when the answer succeeds and either the protocol is flagged or debug is on: an
    // unflagged success with debug on is written, while a flagged error is not.
    bool written;
    // "ios" is expected for flagged successes alone, so the unflagged success with debug on saves
    // without it; "box" is expected for errors. The number after @ is the commit count: 1 from the
    // first start, 2 once the answer's save has run, so @2 in a callback proves the save came
    // first.
    std::vector<std::string> events;  // hooks with the committed-save count, then the callback
};

class SaveRuleTest : public ServerTest, public ::testing::WithParamInterface<SaveRuleCase> {};

TEST_P(SaveRuleTest, AnswersSaveShowAndCallBackInOrder) {
    const SaveRuleCase& c = GetParam();
    TestServer* server = makeServer();
    LocalServer* base = server;
    server->addProtocol(kProbe, c.flagged, writer(base, !c.success));
    KorvaneHelper::Debugx::isActive = c.debug;
    const int32_t before = store().committedSaves();
    int calls = 0;
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe, 42), [&](std::shared_ptr<ProbeAnswer> s2c) {
        ++calls;
        server->events.push_back(std::string("callback ") + (s2c->isSuccess() ? "ok" : "error") + server->saves());
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store().committedSaves() - before, c.written ? 1 : 0);
    // A starts at 1, so 1 here means the handler's 42 reached memory but not the store.
    EXPECT_EQ(storedValue("A"), c.written ? 42 : 1);
    std::vector<std::string> expected;
    for (const std::string& e : c.events) expected.push_back(e);
    EXPECT_EQ(server->events, expected);
    EXPECT_EQ(server->peekDB("A")->isUsed(), !c.written) << "a database not written stays marked";
}

// After the first start the store has committed once (the created databases).
INSTANTIATE_TEST_SUITE_P(
    FlagResultDebug, SaveRuleTest,
    ::testing::Values(SaveRuleCase{true, true, false, true, {"ios 7 @2", "callback ok @2"}},
                      SaveRuleCase{true, true, true, true, {"ios 7 @2", "callback ok @2"}},
                      SaveRuleCase{true, false, false, false, {"box 5 5 @1", "callback error @1"}},
                      SaveRuleCase{true, false, true, false, {"box 5 5 @1", "callback error @1"}},
                      SaveRuleCase{false, true, false, false, {"callback ok @1"}},
                      SaveRuleCase{false, true, true, true, {"callback ok @2"}},
                      SaveRuleCase{false, false, false, false, {"box 5 5 @1", "callback error @1"}},
                      SaveRuleCase{false, false, true, false, {"box 5 5 @1", "callback error @1"}}),
    [](const ::testing::TestParamInfo<SaveRuleCase>& info) {
        const SaveRuleCase& c = info.param;
        return std::string(c.flagged ? "Flagged" : "Unflagged") + (c.success ? "Success" : "Error") + (c.debug ? "DebugOn" : "DebugOff");
    });

TEST_F(ServerTest, AFlaggedReadOnlyFetchRewritesTheDatabase) {
    TestServer* server = makeServer();
    server->addProtocol(kProbe, true, std::make_shared<ProbeProtocol>([server](std::shared_ptr<C2S>, LocalProtocol::Callback cb) {
        server->getDB<TestDB>("B");
        cb(std::make_shared<ProbeAnswer>());
    }));
    // This text would make storedValue return -1, so the 1 below can come only from B being
    // written from memory again. The handler changes nothing; its getDB call is enough to mark B.
    store().setString("B", "overwritten by hand");
    store().save();
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe), nullptr);
    EXPECT_EQ(storedValue("B"), 1) << "the read-only fetch wrote B again";
}

enum class NextSavePoint { FlaggedSuccess, Pause, Quit };

class ErrorFetchTest : public ServerTest, public ::testing::WithParamInterface<NextSavePoint> {};

TEST_P(ErrorFetchTest, AnErrorsFetchedDatabaseIsWrittenAtTheNextSavePoint) {
    TestServer* server = makeServer();
    LocalServer* base = server;
    server->addProtocol(kProbe, true, writer(base, true));
    // This handler touches no database, so when its answer triggers the save, A is written owing
    // to the mark the failed request left.
    server->addProtocol(kProbe + 1, true, std::make_shared<ProbeProtocol>([](std::shared_ptr<C2S>, LocalProtocol::Callback cb) {
        cb(std::make_shared<ProbeAnswer>());
    }));
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe, 9), nullptr);
    // The failing protocol is flagged too, but errors do not save: the store still has the first
    // start's 1 while memory has 9.
    EXPECT_EQ(storedValue("A"), 1);
    switch (GetParam()) {
        case NextSavePoint::FlaggedSuccess: server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe + 1), nullptr); break;
        case NextSavePoint::Pause: engine::Runtime::instance().setApplicationPaused(true); break;
        case NextSavePoint::Quit: engine::Runtime::instance().quit(); break;
    }
    EXPECT_EQ(storedValue("A"), 9);
}

INSTANTIATE_TEST_SUITE_P(Points, ErrorFetchTest,
                         ::testing::Values(NextSavePoint::FlaggedSuccess, NextSavePoint::Pause, NextSavePoint::Quit),
                         [](const ::testing::TestParamInfo<NextSavePoint>& info) {
                             switch (info.param) {
                                 case NextSavePoint::FlaggedSuccess: return std::string("FlaggedSuccess");
                                 case NextSavePoint::Pause: return std::string("Pause");
                                 case NextSavePoint::Quit: return std::string("Quit");
                             }
                             return std::string();
                         });

TEST_F(ServerTest, APauseWithNothingUsedWritesNothingAndResumingNeverWrites) {
    TestServer* server = makeServer();
    const int32_t before = store().committedSaves();
    engine::Runtime::instance().setApplicationPaused(true);
    engine::Runtime::instance().setApplicationPaused(false);
    EXPECT_EQ(store().committedSaves(), before);
    server->getDB<TestDB>("A");
    // A is now marked, and a call with false still leaves it unwritten; the mark lasts until the
    // call with true commits it.
    engine::Runtime::instance().setApplicationPaused(false);
    EXPECT_EQ(store().committedSaves(), before);
    engine::Runtime::instance().setApplicationPaused(true);
    EXPECT_EQ(store().committedSaves(), before + 1);
}

// ---- dispatch ----

TEST_F(ServerTest, RequestsThatFindNoHandlerOrNoRequestGetNoAnswer) {
    TestServer* server = makeServer();
    server->addProtocol(3, true, std::make_shared<LocalProtocol>());  // a handler that never overrides process
    int calls = 0;
    auto count = [&calls](std::shared_ptr<ProbeAnswer>) { ++calls; };

    // Three ways to fail before an answer exists: an id that was never added, a handler left with
    // the base process, and a null request. Each logs its own error, and none runs the callback.
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(99), count);
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed find protocol server_tests::ProbeRequest"));
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(3), count);
    EXPECT_TRUE(logged(engine::LogType::Error, "Need override process"));
    server->request<ProbeAnswer>(nullptr, count);
    EXPECT_TRUE(logged(engine::LogType::Error, "c2s is null"));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(server->events.empty()) << "no box, no save hook";

    // The same without logging: still nothing, and nothing logged.
    KorvaneHelper::Logx::setLevel(KorvaneHelper::Logx::eLevel::Off);
    // The errors above are still recorded; without clearing them the empty-log check could not
    // hold. Unlike these, the load damage in DamagedTest is logged even with the level off.
    clearLogs();
    server->request<ProbeAnswer>(nullptr, count);
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(99), count);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logs().empty());
}

TEST_F(ServerTest, ADuplicateIdKeepsTheFirstHandlerAndItsSaveFlag) {
    TestServer* server = makeServer();
    std::string ran;
    server->addProtocol(kProbe, true, std::make_shared<ProbeProtocol>([&](std::shared_ptr<C2S>, LocalProtocol::Callback cb) {
        ran += "first";
        cb(std::make_shared<ProbeAnswer>());
    }));
    // Differs from the first registration in both handler and flag, so the checks below can tell
    // that neither part was replaced.
    server->addProtocol(kProbe, false, std::make_shared<ProbeProtocol>([&](std::shared_ptr<C2S>, LocalProtocol::Callback) { ran += "second"; }));
    EXPECT_TRUE(logged(engine::LogType::Error, "Duplicated protocol id 7"));
    ASSERT_NE(server->findProtocol(kProbe), nullptr);
    EXPECT_TRUE(server->findProtocol(kProbe)->isSaveDB());
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe), nullptr);
    EXPECT_EQ(ran, "first");
}

TEST_F(ServerTest, GetDBGivesNothingForAnEmptyOrUnknownNameOrAnotherType) {
    TestServer* server = makeServer();
    EXPECT_EQ(server->getDB<TestDB>(""), nullptr);
    // An empty name logs two errors, its own and the general lookup failure, whose text then ends
    // with nothing after "is ".
    EXPECT_TRUE(logged(engine::LogType::Error, "dbName is null or empty"));
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed getDB(), dbName is "));
    EXPECT_EQ(server->getDB<TestDB>("Nope"), nullptr);
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed getDB(), dbName is Nope"));
    // C exists, so this null comes from the type check. Asking for C by its own type, or for A by
    // the base LocalDB, works.
    EXPECT_EQ(server->getDB<TestDB>("C"), nullptr) << "C is an OtherDB";
    EXPECT_NE(server->getDB<OtherDB>("C"), nullptr);
    EXPECT_NE(server->getDB<LocalDB>("A"), nullptr);
}

TEST_F(ServerTest, AnAnswerOfAnotherTypeIsReportedAndNotDelivered) {
    TestServer* server = makeServer();
    server->addProtocol(kProbe, false, std::make_shared<ProbeProtocol>([](std::shared_ptr<C2S>, LocalProtocol::Callback cb) {
        cb(std::make_shared<OtherAnswer>());
    }));
    int calls = 0;
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe), [&](std::shared_ptr<ProbeAnswer>) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(loggedContaining(engine::LogType::Error, "is not a server_tests::ProbeAnswer"));
}

TEST_F(ServerTest, ARequestSentFromACallbackCompletesAndSavesBeforeTheOuterOneReturns) {
    TestServer* server = makeServer();
    LocalServer* base = server;
    std::vector<std::string> order;
    server->addProtocol(kProbe, true, writer(base, false, &order));
    // The handler answers inside the call, so requests nest like ordinary function calls. Value 1
    // is saved before this callback runs; the inner request then sets 2, saves, and calls back
    // before control returns here. Reading a stored 2 in the inner callback shows that its save
    // was not put off until the outer request finished.
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe, 1), [&](std::shared_ptr<ProbeAnswer>) {
        order.push_back("outer callback");
        server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe, 2), [&](std::shared_ptr<ProbeAnswer> inner) {
            order.push_back("inner callback stored " + std::to_string(storedValue("A")) + " answered " + std::to_string(inner->m_value));
        });
        order.push_back("outer callback ends");
    });
    order.push_back("returned");
    EXPECT_EQ(order, (std::vector<std::string>{"process", "outer callback", "process", "inner callback stored 2 answered 2",
                                               "outer callback ends", "returned"}));
}

TEST_F(ServerTest, TracesEveryRequestAndAnswerWithItsTypeAndJsonWhileLogging) {
    TestServer* server = makeServer();
    LocalServer* base = server;
    server->addProtocol(kProbe, false, writer(base, false));
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe, 3), nullptr);
    EXPECT_TRUE(logged(engine::LogType::Info, "<color=red>server_tests::ProbeRequest : {\"m_pid\":7,\"m_value\":3}</color>"));
    EXPECT_TRUE(logged(engine::LogType::Info, "<color=lightblue>server_tests::ProbeAnswer : {\"m_error\":0,\"m_value\":3}</color>"));
}

// ---- batches ----

struct BatchCase {
    const char* name;
    std::vector<int32_t> pids;  // 1 succeeds, 2 fails, 99 has no handler
    // Times the same batch object is sent. With 2, the second list must again be "1 2": sending
    // neither empties the batch nor carries the old answers over, which would give "1 2 1 2".
    int sends;
    std::vector<std::string> expected;
};

class BatchTest : public ServerTest, public ::testing::WithParamInterface<BatchCase> {};

// A failed or unhandled request skips its own buffer callback and suppresses the list callback. A
// failure does not stop the requests after it: {2, 1} still yields "buffer 2". An empty batch does
// not run the list callback either, although nothing in it failed.
TEST_P(BatchTest, TheListCallbackRunsOnlyWhenEveryRequestSucceeded) {
    const BatchCase& c = GetParam();
    TestServer* server = makeServer();
    for (int32_t pid : {1, 2}) {
        // pid is captured by value, since the loop variable is gone by the time the handlers run.
        server->addProtocol(pid, false, std::make_shared<ProbeProtocol>([pid](std::shared_ptr<C2S> c2s, LocalProtocol::Callback cb) {
            auto value = std::static_pointer_cast<ProbeRequest>(c2s)->m_value;
            if (pid == 2) return cb(S2C::createError<ProbeAnswer>(9));
            auto a = std::make_shared<ProbeAnswer>();
            a->m_value = value;
            cb(a);
        }));
    }
    std::vector<std::string> seen;
    KorvaneHelper::MultiPacketRequester batch;
    int32_t n = 0;
    for (int32_t pid : c.pids) {
        // Numbers the requests by position, not by id, so "buffer 2" means the second request.
        // Each callback needs its own copy because n goes on counting.
        const int32_t value = ++n;
        batch.add(std::make_shared<ProbeRequest>(pid, value), [&seen, value](std::shared_ptr<S2C>) { seen.push_back("buffer " + std::to_string(value)); });
    }
    for (int i = 0; i < c.sends; ++i) {
        batch.request([&seen](const std::vector<std::shared_ptr<S2C>>& answers) {
            std::string list = "list";
            for (const auto& a : answers) list += " " + std::to_string(std::static_pointer_cast<ProbeAnswer>(a)->m_value);
            seen.push_back(list);
        });
    }
    EXPECT_EQ(seen, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchTest,
    ::testing::Values(BatchCase{"AllSucceed", {1, 1, 1}, 1, {"buffer 1", "buffer 2", "buffer 3", "list 1 2 3"}},
                      BatchCase{"FirstFails", {2, 1}, 1, {"buffer 2"}},
                      BatchCase{"Empty", {}, 1, {}},
                      BatchCase{"UnknownId", {1, 99}, 1, {"buffer 1"}},
                      BatchCase{"SentTwice", {1, 1}, 2, {"buffer 1", "buffer 2", "list 1 2", "buffer 1", "buffer 2", "list 1 2"}}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

// ---- save points ----

TEST_F(ServerTest, ASavePointIsOneTransactionAndAFailedOneKeepsItsMarksForTheNext) {
    TestServer* server = makeServer();
    server->getDB<TestDB>("A")->m_value = 10;
    server->getDB<TestDB>("B")->m_value = 20;
    const int32_t before = store().committedSaves();
    EXPECT_TRUE(server->saveUsedDBs());
    EXPECT_EQ(store().committedSaves(), before + 1) << "two databases, one transaction";
    EXPECT_FALSE(server->peekDB("A")->isUsed());
    // The mark is already cleared in the text that is stored, so a later load does not find A in
    // use.
    EXPECT_NE(store().getString("A").find("\"m_isUsed\":false"), std::string::npos);

    // New values make memory and disk differ from here on; with 10 and 20 left in place, the
    // checks after the reopen could not tell a failed save from a successful one.
    server->getDB<TestDB>("A")->m_value = 11;
    server->getDB<TestDB>("B")->m_value = 21;
    store().setWritesFail(true);
    clearLogs();
    EXPECT_FALSE(server->saveUsedDBs());
    EXPECT_TRUE(loggedContaining(engine::LogType::Error, "the save point failed"));
    // Had the failure cleared these marks, 11 and 21 would sit in memory with nothing to get them
    // written.
    EXPECT_TRUE(server->peekDB("A")->isUsed());
    EXPECT_TRUE(server->peekDB("B")->isUsed());
    EXPECT_EQ(server->peekDB("A")->name(), "A");

    // A saving answer whose save point fails still reaches its caller, after the hook.
    LocalServer* base = server;
    server->addProtocol(kProbe, true, writer(base, false));
    int calls = 0;
    server->request<ProbeAnswer>(std::make_shared<ProbeRequest>(kProbe, 11), [&](std::shared_ptr<ProbeAnswer> s2c) {
        ++calls;
        EXPECT_TRUE(s2c->isSuccess());
    });
    EXPECT_EQ(calls, 1);
    // The 2 is the first start plus the one good save point above; the failed attempts, this
    // request's included, added none.
    EXPECT_EQ(server->events.back(), "ios 7 @2");
    EXPECT_TRUE(server->peekDB("A")->isUsed());

    // The disk still holds the previous save point, whole.
    store().reopen();
    // Reopening drops what was never committed, so 10 and 20 come from the last good save point,
    // with neither 11 nor 21 mixed in.
    EXPECT_EQ(storedValue("A"), 10);
    EXPECT_EQ(storedValue("B"), 20);

    // B changes again while the disk is down; once it is back the next save point writes all.
    server->getDB<TestDB>("B")->m_value = 22;
    store().setWritesFail(false);
    const int32_t afterFail = store().committedSaves();
    engine::Runtime::instance().setApplicationPaused(true);
    EXPECT_EQ(store().committedSaves(), afterFail + 1);
    store().reopen();
    // A was not fetched again after the failed request, so its 11 gets here through the kept mark
    // alone. B's 21 never reached the disk; the save takes the value in memory at that moment, 22.
    EXPECT_EQ(storedValue("A"), 11);
    EXPECT_EQ(storedValue("B"), 22);
    EXPECT_FALSE(server->peekDB("A")->isUsed());
}

}  // namespace
}  // namespace server_tests
