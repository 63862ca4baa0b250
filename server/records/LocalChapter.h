#pragma once
// An opened chapter of the campaign (a row of the chapter table).

#include "server/framework/LocalItemsJson.h"

#include "foundation/Fields.h"

#include <cstdint>

class LocalChapter {
public:
    using SharedInLists = void;  // see KorvaneHelper::SharedRecord

    LocalChapter() = default;
    explicit LocalChapter(int32_t id) : m_id(id) {}

    int32_t id() const { return m_id; }

    KH_FIELDS(LocalChapter, m_id)

private:
    int32_t m_id = 0;
};
