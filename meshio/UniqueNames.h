// The names a writer gives the sets, without copying the sets' lists.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "geometry/d3D_Polygons.h"

// The material names of GonsA_UniqueName(model), in set order.
std::vector<std::wstring> GonsA_UniqueNames(const GonsA& model);

// The sets' materials alone (no lists), in set order, for naming rules that
// read nothing else.
d3D_PgonsA PgonsA_Materials(const d3D_PgonsA& model);
// The material names of d3D_PgonsA::MakeMaterialNamesUnique, in set order,
// without copying the sets' lists.
std::vector<std::wstring> PgonsA_UniqueNames(const d3D_PgonsA& model);
// The names of a model of materials alone, in set order.
std::vector<std::wstring> PgonsA_Names(const d3D_PgonsA& materials);

// The name as an XML identifier (an xs:ID, as "id" and "DEF" attributes
// take): each character no XML name allows becomes "_", and "_" goes before
// a first character that cannot start a name (a digit, "-", "."); an empty
// name gives "_".
std::wstring XmlIdName(const std::wstring& name);
// XmlIdName of every name, a name equal to one before it given "_" and its
// number from 1 (three digits at least) until it is distinct.
std::vector<std::wstring> XmlIdNames(std::vector<std::wstring> names);
