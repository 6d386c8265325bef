#include "recipes/RecordValues.h"

namespace recipes {

void FindColumns(const dao::Fields &fields, const QString names[], int count, int positions[])
{
    const int n = fields.Count();
    int cursor = 0;
    for (int j = 0; j < count; ++j) {
        const QString &name = names[j];
        int found = -1;
        // The search starts after the column found last, so a table-ordered list costs one
        // comparison per name.
        for (int k = 0; k < n && found < 0; ++k) {
            const int i = (cursor + k) % n;
            if (fields(i).Name() == name)
                found = i;
        }
        if (found < 0)
            found = fields.indexOf(name);
        positions[j] = found;
        if (found >= 0)
            cursor = found + 1;
    }
}

} // namespace recipes
