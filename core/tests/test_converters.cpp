// converters tests come next
