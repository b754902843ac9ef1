// Fixture of the link-level layer check: a charts object that calls a
// routine of fields/ (planted: the charts lie below the fields) and offers
// one that the folders above call downwards (allowed).
int vx_fixture_fields_service(int x);

int vx_fixture_charts_service(int x)
{
    return x + 3;
}

int vx_fixture_charts_entry()
{
    return vx_fixture_fields_service(1);
}
