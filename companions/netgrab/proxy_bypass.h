// Which hosts netgrab reaches straight, past any proxy (the order's or the
// environment's): the no_proxy list as libcurl reads it, and the loopback
// names. A server on this machine is never meant for the proxy, which may
// not even reach it, unless the user asks for that (-L).
#pragma once

// The loopback names that go straight unless asked otherwise.
constexpr const char* kLoopbackHosts = "localhost,127.0.0.1,::1";

// The list for CURLOPT_NOPROXY: fromEnvironment (no_proxy, else NO_PROXY;
// null when neither is set), then the loopback names unless
// loopbackViaProxy. "*" (every host straight) stays alone, since libcurl
// reads it only as the whole list. A malloc'ed text; null without memory.
char* directHostList(const char* fromEnvironment, bool loopbackViaProxy);

// no_proxy, else NO_PROXY, as libcurl looks for them; null when neither.
const char* environmentNoProxy();
