// The model page's viewer: ThreeStart10 loads an eqa file (OBJ lines, then
// the material lines of the same file), frames the model's box and turns
// it with the orbit controls. Needs three.min.js, OrbitControls.js,
// MTLLoader.js, OBJLoader.js and filePath.js loaded before it.
"use strict";

// The OBJ part of an eqa text: the lines before its first material.
function ThreeSplitEqa10(text) {
	const at = text.search(/^newmtl\s/m);
	return at < 0 ? text : text.substring(0, at);
}

// eqaFile: the model's address; the six extents of its box in the model's
// Z-up axes (least x, y, z, greatest x, y, z).
function ThreeStart10(eqaFile, lw, ld, lh, gw, gd, gh) {
	const renderer = new THREE.WebGLRenderer({ antialias: true });
	renderer.setPixelRatio(window.devicePixelRatio);
	renderer.setSize(window.innerWidth, window.innerHeight);
	renderer.setClearColor(0x404040);
	document.body.appendChild(renderer.domElement);

	const scene = new THREE.Scene();
	scene.add(new THREE.AmbientLight(0xffffff, 0.6));
	const light = new THREE.DirectionalLight(0xffffff, 0.5);
	light.position.set(1, 2, 3);
	scene.add(light);

	// The file is Y-up: (x, y, z) of the model is (x, z, -y) there.
	const lo = new THREE.Vector3(Number(lw), Number(lh), -Number(gd));
	const hi = new THREE.Vector3(Number(gw), Number(gh), -Number(ld));
	const center = lo.clone().add(hi).multiplyScalar(0.5);
	const size = Math.max(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-6);
	const camera = new THREE.PerspectiveCamera(40, window.innerWidth / window.innerHeight, size / 100, size * 100);
	camera.position.set(center.x, center.y, center.z + size * 2.2);
	camera.lookAt(center);

	const controls = new THREE.OrbitControls(camera, renderer.domElement);
	controls.target.copy(center);
	controls.update();

	function draw() {
		renderer.render(scene, camera);
	}
	controls.addEventListener("change", draw);
	window.addEventListener("resize", function () {
		camera.aspect = window.innerWidth / window.innerHeight;
		camera.updateProjectionMatrix();
		renderer.setSize(window.innerWidth, window.innerHeight);
		draw();
	});

	fetch(eqaFile)
		.then(function (answer) {
			if (!answer.ok)
				throw new Error(answer.status + " " + eqaFile);
			return answer.text();
		})
		.then(function (text) {
			const materials = new THREE.MTLLoader().setPath(FilePath_Folder(eqaFile)).parse(text, "");
			materials.preload();
			const model = new THREE.OBJLoader().setMaterials(materials).parse(ThreeSplitEqa10(text));
			scene.add(model);
			draw();
			window.ThreeModelShown10 = true;
		})
		.catch(function (error) {
			console.error(error);
			draw();
		});
	draw();
}
