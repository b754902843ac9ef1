// Fixture of the link-level layer check: a codec (the lowest room of
// output/) that calls a routine of a page writer above it (planted, the
// check must name it) and offers one that the page writer calls downwards
// (allowed).
void vx_fixture_room_upward();

int vx_fixture_codec_value = 5;

int vx_fixture_codec_service(int x)
{
    return x * 2;
}

void vx_fixture_codec_entry()
{
    vx_fixture_room_upward();
}
