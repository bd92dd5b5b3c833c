#pragma once
// The lifetime of the two process-wide tables.

namespace zv {

// Creates the rename table and the reference table empty; they grow up to their capacities.
void CreateTables();

// Releases the reference table, then the rename table.
void ReleaseTables();

// Creates the tables for the life of a scope (a front end's main function, a test).
class TablesLifetime {
public:
    TablesLifetime() { CreateTables(); }
    ~TablesLifetime() { ReleaseTables(); }
    TablesLifetime(const TablesLifetime&) = delete;
    TablesLifetime& operator=(const TablesLifetime&) = delete;
};

}  // namespace zv
