// Fixture of the link-level layer check: the page writer's side of the
// planted upward call between the rooms of output/, and a downward call
// into the codecs.
int vx_fixture_codec_service(int x);

int vx_fixture_page_value;

void vx_fixture_room_upward()
{
    vx_fixture_page_value = vx_fixture_codec_service(2);
}
