# The fight of bench/scale_bench.cpp built in Godot 3, to compare time per frame with a peer
# engine: N robots ten metres apart on ground that grows with them, a building in every other
# cell; half patrol a route of three points, half stand and fire at the player in the middle
# (five shots 0.3 s apart, then 2 s to reload), every robot casts a short ray down each physics
# step to find its feet, and each shot is a rigid body flying at 30 m/s for at most 3 s, gone
# at the first thing it strikes. Each robot carries the game's own enemy model as a tree of
# parts (content/models/enemy.json) posed by an AnimationPlayer playing the game's own clips
# (content/clips/enemy.json): Walk while patrolling, Shoot while firing. The patrols walk
# straight from point to point (Godot 3's navigation would need a mesh baked by its editor);
# ours follow a navigation mesh, which costs us more, not less.
#
#   godot3-server --fixed-fps 60 -s scale.gd --robots=N --content=DIR
# prints one line: robots, microseconds per frame, live bullets.
extends SceneTree

const SPACING = 10.0
const SETTLE = 4.0           # seconds of play before measuring: longer than a bullet lives
const MEASURED_FRAMES = 300
const FIRE_RATE = 0.3
const AMMO = 5
const RELOAD = 2.0
const BULLET_SPEED = 30.0
const BULLET_LIFE = 3.0
const WALK_SPEED = 2.5

var robots = 10
var agents = []
var bullets = []   # [body, born]
var player
var clock = 0.0
var frames = 0
var measuring_from = -1
var measured_since = 0
var bullet_shape
var robot_shape
var content = ""
var model_parts = []
var clips = {}

func _init():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--robots="):
			robots = int(arg.substr(9))
		if arg.begins_with("--content="):
			content = arg.substr(10)
	_load_model()
	Engine.iterations_per_second = 50
	bullet_shape = SphereShape.new()
	bullet_shape.radius = 0.12
	robot_shape = CapsuleShape.new()
	robot_shape.radius = 0.5
	robot_shape.height = 1.0
	var world = Spatial.new()
	root.add_child(world)
	var side = int(ceil(sqrt(robots)))
	var extent = side * SPACING
	world.add_child(_static_box(Vector3(0, -0.5, 0), Vector3(extent + 40.0, 1.0, extent + 40.0)))
	for z in range(0, side, 2):
		for x in range(0, side, 2):
			var at = Vector3((x + 0.5) * SPACING - extent * 0.5, 3.0, (z + 0.5) * SPACING - extent * 0.5)
			world.add_child(_static_box(at, Vector3(3, 6, 3)))
	player = KinematicBody.new()
	var player_shape = CollisionShape.new()
	player_shape.shape = robot_shape
	player_shape.translation = Vector3(0, 1, 0)
	player.add_child(player_shape)
	world.add_child(player)
	for i in range(robots):
		var at = Vector3((i % side) * SPACING - extent * 0.5, 0.0, (i / side) * SPACING - extent * 0.5)
		var body = KinematicBody.new()
		var shape = CollisionShape.new()
		shape.shape = robot_shape
		shape.translation = Vector3(0, 1, 0)
		shape.rotation_degrees = Vector3(90, 0, 0)
		body.add_child(shape)
		body.translation = at
		world.add_child(body)
		var model = Spatial.new()
		model.name = "Model"
		body.add_child(model)
		for part in model_parts:
			_add_part(model, part)
		var player_node = AnimationPlayer.new()
		body.add_child(player_node)
		player_node.root_node = NodePath("..")
		for clip_name in clips:
			player_node.add_animation(clip_name, clips[clip_name])
		player_node.play("Shoot" if i % 2 == 0 else "Walk")
		agents.append({
			"body": body,
			"route": [at + Vector3(0, 0, 4), at + Vector3(4, 0, 4), at],
			"index": 0,
			"shooter": i % 2 == 0,
			"next_fire": 0.0,
			"ammo": AMMO,
			"reloaded_at": 0.0,
		})
	connect("physics_frame", self, "_physics_step")
	connect("idle_frame", self, "_frame")

func _read_json(path):
	var file = File.new()
	if file.open(path, File.READ) != OK:
		push_error("cannot read " + path)
		quit(1)
		return null
	var parsed = JSON.parse(file.get_as_text())
	file.close()
	return parsed.result

# The model's tree of parts and its clips as Godot animations, with the same tracks and keys.
func _load_model():
	if content == "":
		push_error("--content=DIR is needed: the game's content folder")
		quit(1)
		return
	model_parts = _read_json(content + "/models/enemy.json")["parts"]
	for clip in _read_json(content + "/clips/enemy.json")["clips"]:
		var animation = Animation.new()
		animation.length = clip["length"]
		animation.loop = clip.get("loop", false)
		for curve in clip["curves"]:
			var track = animation.add_track(Animation.TYPE_VALUE)
			var property = "translation"
			var keys = curve.get("position")
			if keys == null:
				property = "rotation_degrees"
				keys = curve.get("rotation")
			if keys == null:
				property = "scale"
				keys = curve.get("scale")
			animation.track_set_path(track, NodePath(curve["path"] + ":" + property))
			for key in keys:
				var v = key[1]
				animation.track_insert_key(track, key[0] * clip["length"], Vector3(v[0], v[1], v[2]))
		clips[clip["name"]] = animation

func _add_part(parent, part):
	var node = Spatial.new()
	node.name = part["name"]
	if part.has("offset"):
		var p = part["offset"]
		node.translation = Vector3(p[0], p[1], p[2])
	parent.add_child(node)
	for child in part.get("parts", []):
		_add_part(node, child)

func _static_box(at, size):
	var body = StaticBody.new()
	var shape = CollisionShape.new()
	var box = BoxShape.new()
	box.extents = size * 0.5
	shape.shape = box
	body.add_child(shape)
	body.translation = at
	return body

func _physics_step():
	var dt = 1.0 / Engine.iterations_per_second
	clock += dt
	var space = root.get_world().direct_space_state
	for agent in agents:
		var body = agent.body
		var at = body.translation
		# Its feet: a short ray down, as our agents cast each step.
		space.intersect_ray(at + Vector3(0, 0.5, 0), at + Vector3(0, -0.5, 0), [body])
		if agent.shooter:
			body.look_at(player.translation + Vector3(0, 0.001, 0), Vector3.UP)
			_fire(agent)
		else:
			var goal = agent.route[agent.index]
			var to = goal - at
			to.y = 0
			if to.length() < 1.0:
				agent.index = (agent.index + 1) % agent.route.size()
			else:
				body.move_and_slide(to.normalized() * WALK_SPEED, Vector3.UP)
	var kept = []
	for entry in bullets:
		var bullet = entry[0]
		if not is_instance_valid(bullet):
			continue
		if clock - entry[1] > BULLET_LIFE:
			bullet.queue_free()
		else:
			kept.append(entry)
	bullets = kept

func _fire(agent):
	if agent.ammo <= 0:
		if clock >= agent.reloaded_at:
			agent.ammo = AMMO
		else:
			return
	if clock < agent.next_fire:
		return
	agent.next_fire = clock + FIRE_RATE
	agent.ammo -= 1
	if agent.ammo <= 0:
		agent.reloaded_at = clock + RELOAD
	var from = agent.body.translation + Vector3(0, 1.4, 0)
	var bullet = RigidBody.new()
	var shape = CollisionShape.new()
	shape.shape = bullet_shape
	bullet.add_child(shape)
	bullet.mass = 0.05
	bullet.gravity_scale = 0.0
	bullet.contact_monitor = true
	bullet.contacts_reported = 1
	bullet.translation = from
	bullet.add_collision_exception_with(agent.body)
	bullet.linear_velocity = (player.translation + Vector3(0, 1, 0) - from).normalized() * BULLET_SPEED
	bullet.connect("body_entered", self, "_struck", [bullet])
	root.add_child(bullet)
	bullets.append([bullet, clock])

func _struck(_other, bullet):
	if is_instance_valid(bullet):
		bullet.queue_free()

func _frame():
	frames += 1
	if measuring_from < 0:
		if clock >= SETTLE:
			measuring_from = OS.get_ticks_usec()
			measured_since = frames
		return
	var counted = frames - measured_since
	if counted >= MEASURED_FRAMES:
		var per_frame = float(OS.get_ticks_usec() - measuring_from) / counted
		print("robots %d us_per_frame %.1f live_bullets %d" % [robots, per_frame, bullets.size()])
		quit()
