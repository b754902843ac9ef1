// Fixture of the link-level layer check: an object of a folder that the
// layer order does not place (the check must refuse it rather than pass
// over it).
int vx_fixture_unplaced_value = 7;
