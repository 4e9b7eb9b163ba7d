// "https://" streams against a TLS server on 127.0.0.1 whose certificates come from an authority
// made for the test: plays with that authority trusted; refused, with the reason, for a wrong
// host name, an expired certificate and an authority the client does not know. Never a fallback
// to plain text.
#include <gtest/gtest.h>

#include "stream/StreamClient.h"
#include "tests/stream/ScriptServer.h"
#include "tests/stream/StreamTestUtil.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

using test::Head;
using test::ReadAll;
using test::ScriptServer;
using test::ServerConn;
using test::U16;

class StreamTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pki = test::MakeTestPki(dir.path());
        client.SetNotifyWindow(&sink);
        client.SetTimeouts({5000, 3000});
    }
    void TrustTestAuthority() { client.SetTlsSettings({pki.caFile}); }
    static void Serve(ServerConn& c) {
        c.Send(Head("ICY 200 OK", {"icy-metaint:8", "icy-name:Secure"}) +
               test::WithIcyMetadata("0123456789abcdef", 8, [](int) { return "StreamTitle='Encrypted';"; }));
    }

    test::TempDir dir{"stream-tls"};
    test::TestPki pki;
    test::TitleSink sink;
    StreamClient client;
};

TEST_F(StreamTlsTest, PlaysWithTheRightAuthority) {
    ScriptServer server(Serve, pki.Server());
    TrustTestAuthority();
    ASSERT_TRUE(client.SetUrl(U16(server.Url("/secure", "localhost"))));
    ASSERT_TRUE(client.Start()) << client.LastError();
    EXPECT_EQ(ReadAll(client), "0123456789abcdef");
    EXPECT_EQ(sink.Titles(), std::vector<std::u16string>{u"Encrypted"});
    EXPECT_EQ(server.Requests().at(0).substr(0, 22), "GET /secure HTTP/1.0\r\n");
}

TEST_F(StreamTlsTest, RedirectFromPlainToEncrypted) {
    ScriptServer secure(Serve, pki.Server());
    const std::string target = secure.Url("/secure", "localhost");
    ScriptServer plain([&](ServerConn& c) { c.Send(Head("HTTP/1.1 301 Moved", {"Location: " + target})); });
    TrustTestAuthority();
    ASSERT_TRUE(client.SetUrl(U16(plain.Url("/radio"))));
    ASSERT_TRUE(client.Start()) << client.LastError();
    EXPECT_EQ(ReadAll(client), "0123456789abcdef");
}

struct Refusal {
    const char* name;
    bool expired;
    bool trust;
    const char* host;
    const char* reason;   // part of the error text
};

class StreamTlsRefusal : public StreamTlsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(StreamTlsRefusal, IsAnErrorWithItsReason) {
    const Refusal& r = GetParam();
    ScriptServer server(Serve, r.expired ? pki.ExpiredServer() : pki.Server());
    if (r.trust) TrustTestAuthority();
    ASSERT_TRUE(client.SetUrl(U16(server.Url("/secure", r.host))));
    EXPECT_FALSE(client.Start());
    const std::string error = client.LastError();
    EXPECT_NE(error.find("certificate verification failed"), std::string::npos) << error;
    EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    // Nothing was asked for over the refused connection, and no plain-text attempt followed.
    // The server's thread may count the refused connection after the client has given up.
    EXPECT_TRUE(server.WaitConnections(1, std::chrono::seconds(5)));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(sink.Titles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamTlsRefusal,
    ::testing::Values(Refusal{"WrongHost", false, true, "127.0.0.1", "mismatch"},
                      Refusal{"Expired", true, true, "localhost", "expired"},
                      Refusal{"UnknownAuthority", false, false, "localhost", "issuer"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tl
