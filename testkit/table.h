// Table tests: a GoogleTest fixture whose parameter is a row of a table, and the rows given as
// a list, each test case named after its row.
//
//     struct walk { const char *name; long long a, terms; };
//     class Walks : public testkit::table<walk> {};
//     TEST_P(Walks, CountTerms) { EXPECT_EQ(count(GetParam().a), GetParam().terms); }
//     TABLE_ROWS(Short, Walks, {{"one", 1, 1}, {"two", 2, 2}});
#pragma once

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace testkit {

// Tells whether a row has a member name.
template <class Row, class = void> struct has_name : std::false_type {};
template <class Row> struct has_name<Row, std::void_t<decltype(Row::name)>> : std::true_type {};

// A row as a test case holds it: the row itself, which prints as its name when it has one.
template <class Row> struct row : Row {};

// Prints a row as its name, or, when it has none, as the row's own PrintTo does.
template <class Row> void PrintTo(const row<Row> &r, std::ostream *os) {
    if constexpr (has_name<Row>::value)
        *os << r.name;
    else
        *os << testing::PrintToString(static_cast<const Row &>(r));
}

// The fixture of a table test whose rows are of type Row.
template <class Row> class table : public testing::TestWithParam<row<Row>> {
  public:
    using row_type = Row;
};

// Returns the rows from first to last as the parameters of a table test.
template <class Row> auto rows(const Row *first, const Row *last) {
    std::vector<row<Row>> v;
    for (const Row *r = first; r != last; ++r) v.push_back(row<Row>{*r});
    return testing::ValuesIn(v);
}
template <class Row> auto rows(std::initializer_list<Row> list) {
    return rows(list.begin(), list.end());
}
template <class Row, std::size_t n> auto rows(const Row (&list)[n]) {
    return rows(list, list + n);
}

// Names a test case after its row's name, or after its place in the list when it has none.
inline constexpr auto by_name = [](const auto &info) {
    if constexpr (has_name<std::decay_t<decltype(info.param)>>::value)
        return std::string(info.param.name);
    else
        return std::to_string(info.index);
};

} // namespace testkit

// Instantiates the table test suite with the rows, a braced list or an array, as prefix/suite.
#define TABLE_ROWS(prefix, suite, ...)                                                             \
    INSTANTIATE_TEST_SUITE_P(prefix, suite, testkit::rows<suite::row_type>(__VA_ARGS__),           \
                             testkit::by_name)
