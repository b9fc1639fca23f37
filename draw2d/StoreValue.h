// The setters of the drawing records: store one value, converted to the
// field's type (a 16-bit field keeps the low 16 bits), and answer true.
#pragma once

template <typename Field, typename Value> bool StoreValue(Field& field, Value value)
{
    field = static_cast<Field>(value);
    return true;
}
