#pragma once

/// The types of expressions: each holds every value that SQLite can give, short of an integer's overflow.

#include <span>
#include <string_view>

#include "embedded/values/DataType.h"

namespace embedded {

/// Of a value that is either `a` or `b`.
DataType CommonType(const DataType& a, const DataType& b);

DataType NumberLiteralType(std::string_view literal);
/// `operation` is one of + - * / %.
DataType ArithmeticType(char operation, const DataType& a, const DataType& b);
DataType ConcatenationType(const DataType& a, const DataType& b);

DataType FunctionType(std::string_view name, std::span<const DataType> arguments);
bool IsAggregate(std::string_view name, std::size_t arguments);

}  // namespace embedded
