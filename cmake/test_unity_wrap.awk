# Copies one test source for a unity batch of its test program, with everything after its
# leading #include lines inside a namespace of its own, so file-local names of different test
# files (helpers, fixtures, test classes) cannot clash when a batch compiles them together.
#   awk -v src=/abs/tst_x.cpp -v ns=zorvane_test_tst_x -v out=COPY -f test_unity_wrap.awk /abs/tst_x.cpp
# #line directives keep the diagnostics, __FILE__ and so the test's name those of the original.
# Inside the namespace:
# - an #include other than the file's own moc output is placed outside it again;
# - Q_DECLARE_METATYPE is empty: Qt 6 registers a type on its first use, and a specialization of
#   Qt's template cannot be written in another namespace;
# - the file's own macros are undefined after it;
# - a declaration in the project's, Qt's or the standard namespaces and an explicit specialization
#   at the top level stop the build with a message saying so.
function emit(text) { print text > out }
function at_line(n) { emit(sprintf("#line %d \"%s\"", n, src)) }
function exists(path,    probe, found) {
    found = (getline probe < path) >= 0
    close(path)
    return found
}
# A quoted include found next to the original gets its full path: the copy lives elsewhere.
function rewrite(text,    name) {
    if (text ~ /^[ \t]*#[ \t]*include[ \t]*"[^"\/][^"]*"/) {
        name = text
        sub(/^[^"]*"/, "", name)
        sub(/".*$/, "", name)
        if (exists(srcdir "/" name))
            return "#include \"" srcdir "/" name "\""
    }
    return text
}
function open_ns(next_line) {
    emit("#pragma push_macro(\"Q_DECLARE_METATYPE\")")
    emit("#undef Q_DECLARE_METATYPE")
    emit("#define Q_DECLARE_METATYPE(...)")
    emit("namespace " ns " { namespace {")
    at_line(next_line)
}
function close_ns() {
    emit("} }")
    emit("#pragma pop_macro(\"Q_DECLARE_METATYPE\")")
}
BEGIN {
    srcdir = src
    sub(/\/[^\/]*$/, "", srcdir)
    body = 0; comment = 0; cont = 0; depth = 0
    at_line(1)
}
# A macro of the file ends with it, so the next file of the batch does not see it.
/^[ \t]*#[ \t]*define[ \t]+[A-Za-z_]/ {
    name = $0
    sub(/^[ \t]*#[ \t]*define[ \t]+/, "", name)
    sub(/[^A-Za-z_0-9].*$/, "", name)
    defined[name] = 1
}
# The leading part: comments, blank lines and preprocessor lines stay outside the namespace.
!body && comment { emit($0); if ($0 ~ /\*\//) comment = 0; next }
!body && cont { emit($0); cont = ($0 ~ /\\$/); next }
!body && ($0 ~ /^[ \t]*$/ || $0 ~ /^[ \t]*\/\//) { emit($0); next }
!body && /^[ \t]*\/\*/ { emit($0); if ($0 !~ /\*\//) comment = 1; next }
!body && /^[ \t]*#/ {
    if ($0 ~ /^[ \t]*#[ \t]*if/) depth++
    if ($0 ~ /^[ \t]*#[ \t]*endif/) depth--
    emit(rewrite($0))
    cont = ($0 ~ /\\$/)
    next
}
!body {
    if (depth > 0)
        emit("#error \"" src ": the first declaration is inside an #if of the #include lines; close the #if before it\"")
    body = 1
    open_ns(NR)
}
# What cannot be written inside another namespace gets a plain message instead of a puzzling one.
/^(namespace[ \t]+(zorvane|QTest|std)([ \t:{]|$)|template[ \t]*<>)/ {
    emit("#error \"" src ":" NR ": a test file declares nothing in the project's, Qt's or the standard namespaces; put it in a header of tests/support\"")
    at_line(NR)
}
/^[ \t]*#[ \t]*include/ && !/\.moc"/ {
    close_ns()
    emit(rewrite($0))
    open_ns(NR + 1)
    next
}
{ emit($0) }
END {
    if (body) close_ns()
    for (name in defined)
        emit("#undef " name)
}
