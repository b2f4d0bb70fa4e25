#pragma once
// The auth session as the request pipeline's 401 reaction sees it. The auth service implements
// it and is registered in the service registry under this type; without a registration the
// pipeline treats the display as holding no token and never signs it out.

namespace vitrel::app::api {

class SessionSink {
public:
    virtual ~SessionSink() = default;
    /// An access token or a refresh token is present and not empty.
    virtual bool isContainsToken() const = 0;
    /// The backend refused the session: the token is dropped (a new one is asked for at the next
    /// call). The pairing stays: a token problem never unpairs the display.
    virtual void signOut() = 0;
};

}  // namespace vitrel::app::api
