#include "platform/proxy_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace dravik {
namespace {

using Env = std::map<std::string, std::string>;

std::optional<ProxyAddress> Proxy(const Env& env, const std::string& scheme, const std::string& host) {
    return ProxyForUrl(scheme, host, [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

// Which variable a request's scheme reads, as curl reads them (HTTP_PROXY is left alone: CGI sets it from a
// request's Proxy header), and how a proxy's address is read.
TEST(ProxyEnv, TheSchemesVariableAndItsAddress) {
    const struct {
        Env env;
        const char* scheme;
        bool proxied;
        bool socks;
        const char* host;
        int port;
    } cases[] = {
        {{{"http_proxy", "http://proxy.example:3128"}}, "http", true, false, "proxy.example", 3128},
        {{{"HTTP_PROXY", "http://proxy.example:3128"}}, "http", false, false, "", 0},
        {{{"http_proxy", "http://proxy.example:3128"}}, "https", false, false, "", 0},
        {{{"HTTPS_PROXY", "proxy.example:8080"}}, "https", true, false, "proxy.example", 8080},
        {{{"https_proxy", "http://a:1"}, {"HTTPS_PROXY", "http://b:2"}}, "https", true, false, "a", 1},
        {{{"ALL_PROXY", "socks5h://10.0.0.1"}}, "http", true, true, "10.0.0.1", 1080},
        {{{"all_proxy", "http://[::1]:9000/"}}, "https", true, false, "::1", 9000},
        {{{"http_proxy", "http://user:p%40ss@proxy.example:3128"}}, "http", true, false, "proxy.example", 3128},
        {{{"http_proxy", "http://proxy.example:99999"}}, "http", false, false, "", 0},
        {{{"http_proxy", "ftp://proxy.example:21"}}, "http", false, false, "", 0},
        {{{"http_proxy", ""}}, "http", false, false, "", 0},
        {{}, "http", false, false, "", 0},
    };
    for (const auto& c : cases) {
        const auto proxy = Proxy(c.env, c.scheme, "www.seismicportal.eu");
        const std::string what = c.env.empty() ? std::string("none") : c.env.begin()->second;
        ASSERT_EQ(proxy.has_value(), c.proxied) << what;
        if (proxy) {
            EXPECT_EQ(proxy->socks, c.socks) << what;
            EXPECT_EQ(proxy->host, c.host) << what;
            EXPECT_EQ(proxy->port, c.port) << what;
        }
    }
    const auto withUser = Proxy({{"http_proxy", "http://user:p%40ss@proxy.example:3128"}}, "http", "x");
    ASSERT_TRUE(withUser);
    EXPECT_EQ(withUser->user, "user");
    EXPECT_EQ(withUser->password, "p@ss");
}

TEST(ProxyEnv, NoProxyNamesHostsAndTheirSubDomains) {
    const struct {
        const char* list;
        const char* host;
        bool matches;
    } cases[] = {
        {"example.org", "example.org", true},
        {"example.org", "www.example.org", true},
        {".example.org", "www.example.org", true},
        {"*.example.org", "example.org", true},
        {"example.org", "badexample.org", false},
        {"www.example.org", "example.org", false},
        {"localhost, 127.0.0.1 ,::1", "127.0.0.1", true},
        {"localhost,127.0.0.1,::1", "[::1]", true},
        {"EXAMPLE.org", "www.Example.ORG.", true},
        {"*", "anything", true},
        {"", "example.org", false},
        {",,", "example.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoProxyMatches(c.list, c.host), c.matches) << c.list << " / " << c.host;
    }
    // no_proxy first, NO_PROXY when it is not set; either keeps the host off every proxy variable.
    const Env env = {{"http_proxy", "http://p:1"}, {"NO_PROXY", "usgs.gov"}};
    EXPECT_FALSE(Proxy(env, "http", "earthquake.usgs.gov"));
    EXPECT_TRUE(Proxy(env, "http", "www.seismicportal.eu"));
}

}  // namespace
}  // namespace dravik
