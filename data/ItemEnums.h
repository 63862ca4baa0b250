#pragma once
// The kinds of items and the grades of cars and parts, shared by the tables, the settings and
// the saved player records.

#include "foundation/SystemHelper.h"

#include <cstdint>

// The main type of an item.
enum class eItem : int32_t {
    Car = 1,
    CarCard = 2,
    Parts = 3,
    SpecialParts = 4,
    Material = 5,
    Currency = 6,
    CardPack = 7,
    NormalPackage = 8,
    LinkPackage = 9,
    Random = 10,
};

// Its members with their names (SystemHelper::getEnumName), for messages.
KH_ENUM_LIST(eItem, Car, CarCard, Parts, SpecialParts, Material, Currency, CardPack, NormalPackage, LinkPackage, Random);

// The grade of a car; there are no grades 1 and 2.
enum class eCarGrade : int32_t {
    None = 0,
    C = 3,
    B = 4,
    A = 5,
    S = 6,
};

// The grade of a part, a special part or a material.
enum class ePartsGrade : int32_t {
    D = 1,
    C = 2,
    B = 3,
    A = 4,
    S = 5,
};
