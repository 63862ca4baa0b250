#pragma once
// Base of every protocol handler. One handler object per protocol id serves every request of
// that id and keeps no state between requests. A handler answers by calling `callback` with
// its answer record, normally before process() returns.

#include "server/framework/LocalPacket.h"

#include <functional>
#include <memory>

namespace KorvaneHelper {

class LocalProtocol {
public:
    using Callback = std::function<void(std::shared_ptr<S2C>)>;

    virtual ~LocalProtocol() = default;

    // When set, a successful answer saves every database the handler fetched.
    bool isSaveDB() const { return m_isSaveDB; }
    void setIsSaveDB(bool isSaveDB) { m_isSaveDB = isSaveDB; }

    // Handles one request. The base logs the error "Need override process" and does not answer.
    virtual void process(std::shared_ptr<C2S> c2s, Callback callback);

private:
    bool m_isSaveDB = false;
};

}  // namespace KorvaneHelper
