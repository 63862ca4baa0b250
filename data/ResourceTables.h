#pragma once
// The tables behind resource ids: the resource table (key Resource 9: a file name, its folder
// row and its pool row), the path table (key Path 10: folders of the resource tree) and the
// pool table (key Pool 11: how the object pool of a resource is made). Resource row ids are
// the values of eResource for the rows that code names.

#include "data/Table.h"

#include <string>

class PathRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override;

    const std::string& path() const { return m_path; }

    std::string m_path;  // a folder of the resource tree ("UI/Window")

    KH_FIELDS_WITH_BASE(PathRow, TableRow, m_path)
};

class PathTable : public Table<PathRow> {};

class ResourceRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override;

    const std::string& filename() const { return m_filename; }
    int32_t pathId() const { return m_pathId; }
    int32_t poolId() const { return m_poolId; }

    std::string m_filename;  // the name inside its folder
    int32_t m_pathId = 0;    // the PathRow of its folder; 0 or less when m_filename is the whole path
    int32_t m_poolId = 0;    // the PoolRow of its object pool; 0 or less for none

    KH_FIELDS_WITH_BASE(ResourceRow, TableRow, m_filename, m_pathId, m_poolId)
};

class ResourceTable : public Table<ResourceRow> {};

class PoolRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override;

    int32_t initCount() const { return m_initCount; }
    int32_t maxCount() const { return m_maxCount; }
    bool isUI() const { return m_isUI; }
    bool isAync() const { return m_isAsync; }
    int32_t reallocateCount() const { return m_reallocateCount; }
    bool isPreload() const { return m_isPreload; }

    int32_t m_initCount = 0;        // objects made when the pool is created
    int32_t m_maxCount = 0;         // the most objects the pool holds
    bool m_isUI = false;            // the pooled objects are UI objects
    bool m_isAsync = false;         // the pool loads its resource and first objects asynchronously
    int32_t m_reallocateCount = 0;  // objects added each time the pool grows
    bool m_isPreload = false;       // the pool is made at start-up

    KH_FIELDS_WITH_BASE(PoolRow, TableRow, m_initCount, m_maxCount, m_isUI, m_isAsync, m_reallocateCount, m_isPreload)
};

class PoolTable : public Table<PoolRow> {};
