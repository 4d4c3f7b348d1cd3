// Writing an engine value into a dataset field, as the data-changing statements write each
// column.
#pragma once

namespace orv {

class TField;
class TOrvVariant;

// value nil raises 30359 "Value is Null"; a null value clears the field. Otherwise by the field's
// type: integer fields take the value's 64-bit reading through the field's range check (nothing
// wraps); date, time, date-time and time-stamp fields its date, time or date-time reading, a
// text read in the engine's own forms ("YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS", as the
// field's kind takes them), else in the short date format (a date field), the time format (a
// time field) or both;
// BLOB and memo fields a wide text as wide text, another text as text and any other value as its
// data bytes (a wide memo takes them as its UTF-16 LE form); BYTES and VARBYTES fields a text as
// a variant and any other value as its data bytes, zeros included; every other field the value as
// a variant. Conversion errors pass on.
void AssignVariantToField(const TOrvVariant* value, TField& field);

}  // namespace orv
