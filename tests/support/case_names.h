// For parameterised suites: each case is named by its row's `name`, so that
// the lists of tests read as words and stay the same from run to run (the
// default is an index, and CTest would show the row as its bytes).
#pragma once

#include <gtest/gtest.h>

#include <string>

struct NamedByTheRow {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};
