# Several screen windows from Perl, the window callback (a sub named by the
# script, its die raised after vxlfin), and the callbacks of library
# threads: each thread's map calls its own projection sub.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run);

# The headless screen (1920 x 1080, no frames) places XWIN at (640, 175)
# with a client area of 1280 x 905; the callback gets the client area's
# corner and the new size.
sub window_plot {
    my ($body) = @_;
    my $dir = temp_dir();
    open(my $f, '>', "$dir/input") or die;
    print $f "resize 500 400\n";
    close $f;
    local $ENV{VEXLAR_INPUT} = "$dir/input";
    return perl_run(['-MVexlar', '-e', <<"PERL"], dir => $dir);
my \@calls;
sub on_size { $body }
Vexlar::metafl("XWIN");
Vexlar::vxlini();
Vexlar::errmod("PROT", "OFF");
Vexlar::winmod("NOER");
Vexlar::wincbk("on_size", "SIZE");
eval { Vexlar::vxlfin() };
print "error: \$\@" if \$\@;
print "calls: ", join(";", map { join(",", \@\$_) } \@calls), "\\n";
PERL
}

subtest 'the window callback runs once after a resize' => sub {
    my ($out, $status) = window_plot('push @calls, [@_]');
    is($status, 0, 'no error') or diag($out);
    like($out, qr/^calls: 1,640,174,500,400$/m, 'id, client corner and size');
};

subtest 'a sub that dies is raised after vxlfin' => sub {
    my ($out, $status) = window_plot('push @calls, [@_]; die "size refused\n"');
    is($status, 0, 'the script goes on') or diag($out);
    like($out, qr/^error: size refused$/m, 'the die reaches the script');
    like($out, qr/^calls: 1,640,174,500,400$/m, 'after the one call');
};

subtest 'a name that names no sub is raised after the call' => sub {
    my $dir = temp_dir();
    open(my $f, '>', "$dir/input") or die;
    print $f "resize 500 400\n";
    close $f;
    local $ENV{VEXLAR_INPUT} = "$dir/input";
    my ($out) = perl_run(['-MVexlar', '-e', <<'PERL'], dir => $dir);
Vexlar::metafl("XWIN");
Vexlar::vxlini();
Vexlar::errmod("PROT", "OFF");
Vexlar::winmod("NOER");
Vexlar::wincbk("no_such_sub", "SIZE");
eval { Vexlar::vxlfin() };
print "error: $@";
PERL
    like($out, qr/^error: Undefined subroutine &main::no_such_sub called/m, 'Perl\'s error');
};

subtest 'several windows' => sub {
    my ($out, $status) = perl_run(['-MVexlar', '-e', <<'PERL'], dir => temp_dir());
Vexlar::metafl("XWI1");
Vexlar::vxlini();
Vexlar::errmod("PROT", "OFF");
Vexlar::winmod("NONE");
Vexlar::opnwin(2);
my @ids = (Vexlar::winid());
Vexlar::selwin(1);
push @ids, Vexlar::winid();
Vexlar::clswin(1);
my ($x, $y, $w, $h) = (0, 0, 0, 0);
Vexlar::getwin($x, $y, $w, $h);
print "ids @ids ", Vexlar::getdsp(), " $x $y $w $h\n";
Vexlar::vxlfin();
PERL
    is($status, 0, 'no error') or diag($out);
    like($out, qr/Warning 134: The Main Window 1 cannot be closed in clswin!/, 'error 134');
    like($out, qr/^ids 2 1 NONE 640 175 1280 905$/m, 'ids, display and window');
};

subtest 'each library thread calls its own projection sub' => sub {
    my ($out, $status) = perl_run(['-MVexlar', '-e', <<'PERL'], dir => temp_dir());
use threads;
use threads::shared;
my @calls :shared;
my $stage :shared = 0;
sub wait_for { my $n = shift; lock($stage); cond_wait($stage) until $stage >= $n; }
sub step { my $n = shift; lock($stage); $stage = $n; cond_broadcast($stage); }
sub proj_a { push @calls, "A" }
sub proj_b { push @calls, "B" }
sub plot { Vexlar::metafl("VIRT"); Vexlar::vxlini(); Vexlar::errmod("PROT", "OFF"); }
Vexlar::thrini(2);
my $ta = threads->create(sub {
    plot();
    Vexlar::setcbk("proj_a", "MYPR");
    step(1);
    wait_for(2);
    Vexlar::projct("MYPR");
    Vexlar::grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
    my ($xp, $yp) = (0, 0);
    Vexlar::pos2pt(10, 20, $xp, $yp);
    Vexlar::endgrf();
    Vexlar::vxlfin();
    step(3);
});
my $tb = threads->create(sub {
    wait_for(1);
    plot();
    Vexlar::setcbk("proj_b", "MYPR");
    step(2);
    wait_for(3);
    Vexlar::vxlfin();
});
$_->join for $ta, $tb;
my %seen = map { $_ => 1 } @calls;
print "calls ", join("", sort keys %seen), "\n";
PERL
    is($status, 0, 'no error') or diag($out);
    like($out, qr/^calls A$/m, 'only the sub of the thread that drew the map');
};

done_testing();
